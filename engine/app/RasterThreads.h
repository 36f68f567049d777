#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) uses. Each GL flush wakes all of them, and the
// ground's small passes cover only a few 64 x 64 tiles, so past a handful of threads a frame gets no
// faster while the CPU time keeps rising. The game picks its own count unless the user set
// LP_NUM_THREADS; hardware drivers ignore the variable.
// Layering: the standard library and POSIX only.

namespace engine {

// The most threads that still shorten a frame.
constexpr int MAX_RASTER_THREADS = 6;

// Threads for a process that may run on `cores` cores: as many as cores, at least 1, at most the cap.
int ChooseRasterThreads(int cores);
// Cores this process may run on (its CPU affinity, so `taskset` counts), at least 1.
int UsableCores();
// Sets LP_NUM_THREADS to ChooseRasterThreads(UsableCores()) unless it is set already. Call before the first
// GL context is made: the rasteriser reads it then. Returns the value in force.
const char* ApplyRasterThreads();

} // namespace engine
