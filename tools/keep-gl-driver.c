/* Preloaded into the sanitized run's processes (tools/run-sanitized.sh):
 * every Mesa DRI driver ("..._dri.so") that the GL library opens stays
 * loaded for the life of the process.
 *
 * The GL library unloads its driver when the display closes. The driver's
 * own static data, where it keeps the memory it allocated, goes with it,
 * and LeakSanitizer, which runs at exit, then takes that memory for leaks
 * whose allocation stacks it can no longer even name. With the driver kept,
 * the checker sees what the driver still holds, as it would for any other
 * library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

void* dlopen(const char* file, int mode) {
    static void* (*next)(const char*, int);
    if (!next)
        next = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    if (file) {
        const char* suffix = "_dri.so";
        const size_t n = strlen(file), k = strlen(suffix);
        if (n >= k && strcmp(file + n - k, suffix) == 0)
            mode |= RTLD_NODELETE;
    }
    return next(file, mode);
}
