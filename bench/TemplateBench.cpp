// Template loading at the limits of content: the deepest tree the loader builds (a chain of template files,
// each nested as deep as a file may be) and a file nested far past the limit. Counters show heap bytes at
// the peak of each load per level of depth: they stay flat as the depth grows.

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>

// Heap use of the whole program while a load is measured, counted by the global allocation functions (this
// benchmark program only; outside a measurement they only test a flag).
namespace {
std::atomic<bool> s_counting{false};
std::atomic<long long> s_heap{0}, s_peak{0};

void* Counted(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (!s_counting.load(std::memory_order_relaxed)) return p;
    const long long now = s_heap.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = s_peak.load();
    while (now > peak && !s_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void Uncounted(void* p) noexcept {
    if (!p) return;
    if (s_counting.load(std::memory_order_relaxed))
        s_heap.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

// The peak heap growth while f runs.
template <class F>
long long PeakGrowth(F&& f) {
    s_heap.store(0);
    s_peak.store(0);
    s_counting.store(true);
    f();
    s_counting.store(false);
    return s_peak.load();
}
} // namespace

void* operator new(size_t n) {
    return Counted(n);
}
void* operator new[](size_t n) {
    return Counted(n);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    Uncounted(p);
}

using namespace engine;

namespace {

// Children nest two JSON levels a generation (object, list); 120 generations stay below the nesting limit.
constexpr int GENERATIONS_PER_FILE = 120;

std::string Chain(int generations, const std::string& innermost) {
    std::string s;
    for (int i = 0; i < generations; ++i)
        s += R"({"name": "n", "transform": {"pos": [0, 0.01, 0]}, "children": [)";
    s += innermost;
    for (int i = 0; i < generations; ++i) s += "]}";
    return s;
}

// A content folder of its own for the benchmark's files.
struct Folder {
    std::filesystem::path dir;
    std::string savedRoot = Content::Root();
    Folder() {
        dir = std::filesystem::temp_directory_path() / ("dd-bench-tpl-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Content::SetRoot(dir.string());
        Templates::ClearCache();
        World::Reset();
    }
    ~Folder() {
        World::Reset();
        Templates::ClearCache();
        Content::SetRoot(savedRoot);
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

// files chained templates, each GENERATIONS_PER_FILE deep: files x 120 levels of objects.
void BM_DeepestTemplateChain(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    Folder folder;
    for (int f = 0; f < files; ++f) {
        const std::string inner =
            f + 1 < files ? R"({"template": "t)" + std::to_string(f + 1) + R"(.json"})" : std::string("{}");
        std::string name = std::to_string(f);
        name += ".json";
        folder.Write("t" + name, Chain(GENERATIONS_PER_FILE, inner));
    }
    long long peakGrowth = 0;
    for (auto _ : state) {
        Templates::ClearCache();
        LoadReport rep;
        GameObject* root = nullptr;
        peakGrowth = PeakGrowth([&] { root = Templates::Instantiate("t0.json", nullptr, &rep); });
        if (!root || !rep.Ok()) {
            state.SkipWithError(rep.Joined().c_str());
            break;
        }
        World::DestroyImmediate(root);
    }
    const double levels = static_cast<double>(files) * GENERATIONS_PER_FILE;
    state.counters["levels"] = levels;
    state.counters["peakBytesPerLevel"] = static_cast<double>(peakGrowth) / levels;
}
BENCHMARK(BM_DeepestTemplateChain)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// A file of 20,000 nested children is refused at the nesting limit, before anything deep is built.
void BM_RefuseTwentyThousandNestedChildren(benchmark::State& state) {
    Folder folder;
    folder.Write("deep.json", Chain(20000, "{}"));
    long long peakGrowth = 0;
    for (auto _ : state) {
        Templates::ClearCache();
        LoadReport check;
        peakGrowth = PeakGrowth([&] { benchmark::DoNotOptimize(Templates::Check("deep.json", check)); });
        if (check.Ok()) {
            state.SkipWithError("a file nested 40,000 levels deep was accepted");
            break;
        }
    }
    state.counters["peakBytes"] = static_cast<double>(peakGrowth);
}
BENCHMARK(BM_RefuseTwentyThousandNestedChildren)->Unit(benchmark::kMillisecond);

} // namespace
