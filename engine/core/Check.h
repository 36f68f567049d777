#pragma once
// Checks that hold in every build. DD_CHECK(cond, "sentence for the reader") is true when cond holds; when
// it does not, the condition, the sentence, the file and the line are written to stderr and the check is
// false, so that the caller takes its fallback path:
//     if (!DD_CHECK(rb._body == nullptr, "a Rigidbody joined the physics world twice")) return;
// DD_CHECK_FAILED("...") reports a branch that must never run. A build with DRIPDALE_CHECKS_FATAL aborts at
// the first failed check instead (a test build, so that no broken invariant goes unseen). `assert` stays
// for what only debug builds need to look at. Layering: standard library only.

namespace engine {

// Reports a failed check; aborts in a fatal build. Always returns false.
[[gnu::cold]] bool CheckFailed(const char* cond, const char* message, const char* file, int line);

// How many checks failed since the process started or the last reset (tests).
int CheckFailureCount();
void ResetCheckFailureCount();

// True in a build where a failed check aborts.
constexpr bool ChecksFatal() {
#if defined(DRIPDALE_CHECKS_FATAL) && DRIPDALE_CHECKS_FATAL
    return true;
#else
    return false;
#endif
}

} // namespace engine

#define DD_CHECK(cond, message)                                                                              \
    (static_cast<bool>(cond) || ::engine::CheckFailed(#cond, message, __FILE__, __LINE__))
#define DD_CHECK_FAILED(message) ::engine::CheckFailed("unreachable", message, __FILE__, __LINE__)
