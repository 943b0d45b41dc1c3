// A steady-state frame of the default scene at 1024 x 768, against a frame that only clears and
// swaps on the same context. Both include the swap, which on llvmpipe under X copies the
// picture to the server, so the ratio tells how much the scene itself costs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "controls/viewer_state.h"
#include "bench_context.h"
#include "gl_window.h"
#include "scene/scene.h"

// After the project headers, as in the program: on Windows gl.h needs <windows.h> first.
#include <GL/gl.h>

namespace {

// The prepared scene of the default settings, with a few frames drawn first so that the torus
// list is compiled and the timing starts in the steady state.
bool OpenSceneContext(benchmark::State& state)
{
    if (!EnsureBenchScene()) {
        state.SkipWithError("no GL context (run under Xvfb) or no pictures");
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        viewer::RenderFrame();
        SwapToolGlWindow();
    }
    glFinish();
    return true;
}

void ClearAndSwap()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapToolGlWindow();
    glFinish();
}

void SceneAndSwap()
{
    viewer::RenderFrame();
    SwapToolGlWindow();
    glFinish();
}

void BM_ClearAndSwap(benchmark::State& state)
{
    if (!OpenSceneContext(state)) return;
    for (auto _ : state) ClearAndSwap();
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFrame(benchmark::State& state)
{
    if (!OpenSceneContext(state)) return;
    for (auto _ : state) SceneAndSwap();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both kinds of frame alternate on one context, each timed on its own, so that the two see the
// same machine load; the ratio counter is the scene frame's time over the empty frame's.
void BM_RenderFrameOverClear(benchmark::State& state)
{
    if (!OpenSceneContext(state)) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration clearTime{}, sceneTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ClearAndSwap();
        const auto t1 = Clock::now();
        SceneAndSwap();
        const auto t2 = Clock::now();
        clearTime += t1 - t0;
        sceneTime += t2 - t1;
    }
    const double clearMs = std::chrono::duration<double, std::milli>(clearTime).count();
    const double sceneMs = std::chrono::duration<double, std::milli>(sceneTime).count();
    const double n = static_cast<double>(state.iterations());
    state.counters["clear_ms"] = clearMs / n;
    state.counters["frame_ms"] = sceneMs / n;
    state.counters["ratio"] = clearMs > 0 ? sceneMs / clearMs : 0.0;
}
BENCHMARK(BM_RenderFrameOverClear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
