#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// What the screen benchmarks share: a signed-in home per cache size, seeded once and switched
// to as a new start would, the process's resident memory, and scroll steps timed one by one.
class BenchFixture {
  public:
    static constexpr uint64_t kUser = 7;

    // Switches the app to the home kept under that name (settings, database, signed-in user
    // read again). True when the home is new: the user is signed in there and nothing else is.
    static bool useHome(const QString& name);
    static double residentMegabytes();
    // Rows a list holds in memory, where it can tell them apart from its size (a list read
    // whole holds them all): the same benchmark builds over either.
    template <class List>
    static double rowsHeld(const List& list) {
        if constexpr (requires { list.rowsHeld(); })
            return static_cast<double>(list.rowsHeld());
        else
            return static_cast<double>(list.size());
    }

    // Each step's wall time and its own CPU time (this thread's, without other processes').
    struct Steps {
        std::vector<float> wall;
        std::vector<float> cpu;
        template <class F>
        void time(F&& step) {
            const double wallStart = wallMicros();
            const double cpuStart = threadCpuMicros();
            step();
            cpu.push_back(static_cast<float>(threadCpuMicros() - cpuStart));
            wall.push_back(static_cast<float>(wallMicros() - wallStart));
        }
        // 100-point steps from the top and up to `end` (the last offset), at most 1,000 each
        // way, with a jump between; `to(y)` scrolls there and does the frame's work.
        template <class F>
        void scrollFromBothEnds(double end, F&& to) {
            const double span = std::min(end / 2, 1'000 * 100.0);
            for (const double from : {0.0, end - span})
                for (double y = from; y < from + span; y += 100)
                    time([&] { to(y); });
        }
        // Percentiles and the worst step as counters named `label` + "wall_p50_us" etc.
        void report(benchmark::State& state, const std::string& label = {});
    };

  private:
    static double wallMicros();
    static double threadCpuMicros();
};
