// The cost of making the torus: the geometry alone, and the geometry compiled into a display
// list as the frame renderer does it whenever the torus parameters change.
#include <benchmark/benchmark.h>

#include <vector>

#include "controls/viewer_state.h"
#include "bench_context.h"
#include "scene/scene.h"

// After the project headers, as in the program: on Windows gl.h needs <windows.h> first.
#include <GL/gl.h>
#include "scene/spiral_torus.h"

namespace {

// Resolutions: the program's default and two heavier ones a user can reach with the keys.
void TorusSizes(benchmark::internal::Benchmark* b)
{
    b->Args({50, 100})->Args({200, 200})->Args({500, 500})->Unit(benchmark::kMillisecond);
}

void BM_TorusGeometry(benchmark::State& state)
{
    const double turns = static_cast<double>(state.range(0));
    const double segments = static_cast<double>(state.range(1));
    std::vector<viewer::TorusStep> steps;
    for (auto _ : state) {
        viewer::GenerateSpiralTorusSteps(2.2, 1.0, turns, segments, steps);
        benchmark::DoNotOptimize(steps.data());
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = static_cast<double>(steps.size());
}
BENCHMARK(BM_TorusGeometry)->Apply(TorusSizes);

void BM_TorusCompileList(benchmark::State& state)
{
    if (!EnsureBenchContext()) {
        state.SkipWithError("no GL context (run under Xvfb)");
        return;
    }
    viewer::turns = static_cast<double>(state.range(0));
    viewer::segmentsPerTurn = static_cast<double>(state.range(1));
    for (auto _ : state) {
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        viewer::BuildSpiralTorus();
        glEndList();
        glFinish();
        state.PauseTiming();
        glDeleteLists(list, 1);
        state.ResumeTiming();
    }
    viewer::turns = 50;
    viewer::segmentsPerTurn = 100;
}
BENCHMARK(BM_TorusCompileList)->Apply(TorusSizes);

}  // namespace
