// The three things the program does: validate the content folder, run the
// game headless, or run it in a window. Each returns the exit status:
// 0 when all went well; 1 for content errors, a broken scene or script, a
// run that did not come to rest with --until-idle, a window that cannot
// open, or a dump or screenshot that could not be written.
#pragma once

#include "app/AppOptions.h"

int CheckContent(const AppOptions &options);
int RunHeadless(const AppOptions &options);
int RunWindow(const AppOptions &options);
