// Mesa unloads its software driver when the last GL display closes, and the
// few blocks the driver keeps until exit then show as leaks from an unknown
// module that no suppression can name. Loading it once more, never to be
// unloaded, keeps its name on those blocks (lsan.supp lists it). A machine
// without the file simply runs without this.
#include <dlfcn.h>

namespace {
void *const keep = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}
