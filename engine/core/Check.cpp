/*
 * Keeps one process-wide count of failed checks and writes each failure to stderr before deciding
 * whether to abort.
 */
#include "engine/core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
int s_failures = 0;
}

bool CheckFailed(const char* cond, const char* message, const char* file, int line) {
    ++s_failures;
    std::fprintf(stderr, "check failed: %s (%s) at %s:%d\n", message, cond, file, line);
    // Comes before the abort, which need not flush open streams.
    std::fflush(stderr);
    if (ChecksFatal()) std::abort();
    return false;
}

int CheckFailureCount() {
    return s_failures;
}

void ResetCheckFailureCount() {
    s_failures = 0;
}

} // namespace engine
