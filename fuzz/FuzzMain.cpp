// Runs a fuzz target's entry over the files given (or the files in the folders given), for builds without
// libFuzzer: CI replays the seed corpus this way (with mutants of each file when the target has a mutator);
// a libFuzzer build links its own main instead.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target's structure-aware mutator, when it has one.
extern "C" __attribute__((weak)) size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                                                unsigned int seed);

namespace {
int RunFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    int runs = 1;
    // With a mutator: mutants of the file (one to four steps each) from fixed seeds, so that replays are
    // repeatable.
    if (LLVMFuzzerCustomMutator) {
        const size_t maxSize = std::max<size_t>(bytes.size() * 2, 1 << 16);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::vector<uint8_t> buf = bytes;
            size_t size = buf.size();
            buf.resize(maxSize);
            for (unsigned step = 0; step <= seed % 4; ++step)
                size = LLVMFuzzerCustomMutator(buf.data(), size, maxSize, seed * 7 + step);
            buf.resize(size);
            LLVMFuzzerTestOneInput(buf.data(), buf.size());
            ++runs;
        }
    }
    return runs;
}
} // namespace

int main(int argc, char** argv) {
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) runs += RunFile(e.path());
        } else {
            runs += RunFile(p);
        }
    }
    // Random inputs too, from a fixed seed, so that a replay finds crashes even without a corpus.
    uint32_t state = 12345u;
    for (int n = 0; n < 2000; ++n) {
        std::vector<uint8_t> buf(static_cast<size_t>(n % 97));
        for (auto& b : buf) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
        ++runs;
    }
    std::printf("%d inputs ran\n", runs);
    return 0;
}
