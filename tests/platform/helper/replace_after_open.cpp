// Preloaded (LD_PRELOAD) into the platform helper by the log tests: right
// after the process first opens the file ORV_TEST_REPLACED names, the file
// ORV_TEST_REPLACEMENT is renamed over it, as another program replacing the
// file by name (an editor, a log rotation) would. Whatever the process opens
// by that name later is the replacement.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool g_replaced = false;

void ReplaceAfterFirstOpen(const char* path) {
    const char* target = getenv("ORV_TEST_REPLACED");
    const char* replacement = getenv("ORV_TEST_REPLACEMENT");
    if (g_replaced || !path || !target || !replacement || strcmp(path, target) != 0)
        return;
    g_replaced = true;
    rename(replacement, target);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int OpenWith(const char* name, const char* path, int flags, va_list args) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE))
        mode = static_cast<mode_t>(va_arg(args, int));
    static int (*const openByName)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open");
    static int (*const open64ByName)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open64");
    const int fd = (strcmp(name, "open") == 0 ? openByName : open64ByName)(path, flags, mode);
    if (fd >= 0)
        ReplaceAfterFirstOpen(path);
    return fd;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenWith("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenWith("open64", path, flags, args);
    va_end(args);
    return fd;
}

FILE* fopen(const char* path, const char* mode) {
    static FILE* (*const next)(const char*, const char*) = Next<FILE* (*)(const char*, const char*)>("fopen");
    FILE* f = next(path, mode);
    if (f)
        ReplaceAfterFirstOpen(path);
    return f;
}

FILE* fopen64(const char* path, const char* mode) {
    static FILE* (*const next)(const char*, const char*) = Next<FILE* (*)(const char*, const char*)>("fopen64");
    FILE* f = next(path, mode);
    if (f)
        ReplaceAfterFirstOpen(path);
    return f;
}

} // extern "C"
