/*
 * Picks a thread count from the cores this process may use and hands it to the GL driver through
 * the environment.
 */
#include "engine/app/RasterThreads.h"

#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <thread>

namespace engine {

// With the cap at 6, 4 cores give 4 threads and 16 give 6.
int ChooseRasterThreads(int cores) {
    return std::clamp(cores, 1, MAX_RASTER_THREADS);
}

int UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

const char* ApplyRasterThreads() {
    const char* set = std::getenv("LP_NUM_THREADS");
    // An empty value counts as unset.
    if (set && *set) return set;
    std::string n = std::to_string(ChooseRasterThreads(UsableCores()));
    setenv("LP_NUM_THREADS", n.c_str(), 1);
    return std::getenv("LP_NUM_THREADS");
}

} // namespace engine
