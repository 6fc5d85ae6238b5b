// One place that registers every component type and asset loader of the
// engine and the game, before any content is read.
#pragma once

void RegisterAllTypes();
