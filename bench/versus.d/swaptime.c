/* Logs the time of every buffer swap of an SDL2 program: LD_PRELOAD it with SWAPTIME_OUT naming the file.
 * One line per swap, CLOCK_MONOTONIC nanoseconds. Both games swap through SDL_GL_SwapWindow, so both are
 * measured the same way. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapFn)(void*);

static FILE* s_out;

void SDL_GL_SwapWindow(void* window) {
    static SwapFn real;
    if (!real) real = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (!s_out) {
        const char* path = getenv("SWAPTIME_OUT");
        s_out = fopen(path && *path ? path : "/dev/null", "w");
        if (s_out) setvbuf(s_out, NULL, _IOLBF, 0);
    }
    real(window);
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (s_out) fprintf(s_out, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}
