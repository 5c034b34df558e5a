#pragma once
// What several benchmarks share: counts taken from the program's own arguments, the CPU time of
// the whole process (the GL driver's threads included) and of the calling thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Bench {

// Takes each "--NAME=N" of `counts` out of the arguments into its count (negative N: 0), and
// names the counts in the benchmark's context; the rest are left for the benchmark library.
inline void takeCounts(int& argc, char** argv, const std::vector<std::pair<std::string, int*>>& counts) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (const auto& [name, count] : counts) {
            const std::string flag = "--" + name + "=";
            if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0) {
                *count = std::max(0, std::atoi(argv[i] + flag.size()));
                taken = true;
            }
        }
        if (!taken) argv[kept++] = argv[i];
    }
    argc = kept;
    for (const auto& [name, count] : counts)
        benchmark::AddCustomContext(name, std::to_string(*count));
}

// Seconds of CPU the whole process has used.
inline double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds of CPU the calling thread has used. Our code runs on the main thread alone, while the
// software rasteriser's threads may still be winding down the frame before (freeing its bins)
// when our code's next frame starts: measured by the process's clock, that would count as ours.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace Morva::Bench
