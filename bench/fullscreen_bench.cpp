// What fullscreen costs on a monitor larger than the emulated display: the frame of a 1024 x 768
// window against the same frame drawn offscreen and scaled onto a 1280 x 1024 monitor, in the same
// run and alternating, so that both see the same machine load; and the scaled copy alone (linear,
// and nearest for comparison). Run on a 1280 x 1024 screen (see run_benchmarks.sh). What
// SwapBuffers costs with the copy against a plain swap, and the fullscreen frame against the
// windowed one, run on a 1280 x 1024 screen and on a 1024 x 768 one (the 1:1 copy).
//
// Both windows are made through the platform layer as the program makes its fullscreen window: a
// popup, the plain one before ChangeDisplaySettingsA, the emulated one after it. Each has its own
// context with the scene prepared in it: fresh contexts hand out the same texture and list
// names, so the program-wide names serve both.
#define GL_GLEXT_PROTOTYPES
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench_context.h"
#include "controls/viewer_state.h"
#include "platform/winapi.h"
#include "scene/scene.h"
#include "shell/render_window.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

constexpr int kMonitorWidth = 1280;
constexpr int kMonitorHeight = 1024;

struct BenchWindow {
    HWND window;
    HDC deviceContext;
    HGLRC renderContext;
};

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wordParam, LPARAM longParam)
{
    return DefWindowProcA(window, message, wordParam, longParam);
}

// A shown popup of the emulated size with a current context and the scene prepared in it; one
// frame drawn so that the torus list is built in this context.
bool OpenBenchWindow(BenchWindow* opened)
{
    opened->window =
        CreateWindowExA(0, "FullscreenBench", "bench", WS_POPUP, 0, 0, kBenchWidth, kBenchHeight,
                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (opened->window == nullptr) return false;
    ShowWindow(opened->window, SW_SHOW);
    opened->deviceContext = GetDC(opened->window);
    PIXELFORMATDESCRIPTOR request = viewer::PixelFormatRequest(16);
    int format = ChoosePixelFormat(opened->deviceContext, &request);
    if (format == 0 || !SetPixelFormat(opened->deviceContext, format, &request)) return false;
    opened->renderContext = wglCreateContext(opened->deviceContext);
    if (opened->renderContext == nullptr ||
        !wglMakeCurrent(opened->deviceContext, opened->renderContext))
        return false;
    viewer::ResizeViewport(kBenchWidth, kBenchHeight);
    if (!viewer::InitRenderState()) return false;
    for (int i = 0; i < 3; ++i) {
        viewer::RenderFrame();
        SwapBuffers(opened->deviceContext);
    }
    glFinish();
    return true;
}

BenchWindow windowed = {};
BenchWindow fullscreen = {};

// Both windows, opened once for the run.
bool OpenBoth()
{
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state != 0) return state > 0;
    state = -1;
    if (chdir(BENCH_DATA_DIR) != 0) return false;
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = BenchWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FullscreenBench";
    if (!RegisterClassA(&wc)) return false;
    viewer::ResetViewerState();
    if (!OpenBenchWindow(&windowed)) return false;
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = kBenchWidth;
    mode.dmPelsHeight = kBenchHeight;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    if (!OpenBenchWindow(&fullscreen)) return false;
    state = 1;
    return true;
}

// The monitor is the 1280 x 1024 one the scaled copy is measured on (it holds that size).
bool OnLargerMonitor()
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = kMonitorWidth;
    mode.dmPelsHeight = kMonitorHeight;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

// Both windows, on the 1280 x 1024 monitor, the fullscreen frame drawn offscreen.
bool OpenBothScaled()
{
    if (!OpenBoth()) return false;
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (!OnLargerMonitor() || framebuffer == 0) {
        std::fprintf(stderr, "run on a %dx%d screen: the frame is not scaled here\n", kMonitorWidth,
                     kMonitorHeight);
        return false;
    }
    return true;
}

void Frame(const BenchWindow& window)
{
    wglMakeCurrent(window.deviceContext, window.renderContext);
    viewer::RenderFrame();
    SwapBuffers(window.deviceContext);
    glFinish();
}

// The copy SwapBuffers makes, alone: the 1024 x 768 frame scaled to 1280 x 960 into the back
// buffer, without the swap. The fullscreen context is current and its frame bound.
void ScaledCopy(GLenum filter)
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(framebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, kBenchWidth, kBenchHeight, 0, 32, kMonitorWidth, 32 + 960,
                      GL_COLOR_BUFFER_BIT, filter);
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The windowed frame, the fullscreen frame and the linear copy alone, in turn.
void BM_FullscreenOverWindowed(benchmark::State& state)
{
    if (!OpenBothScaled()) {
        state.SkipWithError("no 1280x1024 display to emulate 1024x768 on (run under Xvfb)");
        return;
    }
    Clock::duration windowedTime{}, fullscreenTime{}, copyTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Frame(windowed);
        const auto t1 = Clock::now();
        Frame(fullscreen);
        const auto t2 = Clock::now();
        ScaledCopy(GL_LINEAR);
        const auto t3 = Clock::now();
        windowedTime += t1 - t0;
        fullscreenTime += t2 - t1;
        copyTime += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    const double windowedMs = Milliseconds(windowedTime) / n;
    const double fullscreenMs = Milliseconds(fullscreenTime) / n;
    const double copyMs = Milliseconds(copyTime) / n;
    state.counters["windowed_ms"] = windowedMs;
    state.counters["fullscreen_ms"] = fullscreenMs;
    state.counters["copy_ms"] = copyMs;
    // Positive when the scaled frame costs more than the windowed frame plus the copy.
    state.counters["beyond_copy_ms"] = fullscreenMs - windowedMs - copyMs;
}
BENCHMARK(BM_FullscreenOverWindowed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScaledCopy(benchmark::State& state)
{
    if (!OpenBothScaled()) {
        state.SkipWithError("no 1280x1024 display to emulate 1024x768 on (run under Xvfb)");
        return;
    }
    wglMakeCurrent(fullscreen.deviceContext, fullscreen.renderContext);
    const GLenum filter = state.range(0) != 0 ? GL_LINEAR : GL_NEAREST;
    state.SetLabel(filter == GL_LINEAR ? "linear" : "nearest");
    for (auto _ : state) ScaledCopy(filter);
}
BENCHMARK(BM_ScaledCopy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What SwapBuffers itself costs: the windowed window's (the swap alone) against the fullscreen
// window's (on a larger monitor the copy scaled onto it, on a monitor of the emulated size the
// 1:1 copy, then the swap), alternating, nothing drawn in between; each ends with glFinish.
// Runs on either screen: 1280 x 1024 or 1024 x 768 (the label says which).
void BM_PresentOverSwap(benchmark::State& state)
{
    if (!OpenBoth()) {
        state.SkipWithError("no display to emulate 1024x768 on (run under Xvfb)");
        return;
    }
    state.SetLabel(OnLargerMonitor() ? "monitor 1280x1024" : "monitor 1024x768");
    Clock::duration swapTime{}, presentTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        wglMakeCurrent(windowed.deviceContext, windowed.renderContext);
        SwapBuffers(windowed.deviceContext);
        glFinish();
        const auto t1 = Clock::now();
        wglMakeCurrent(fullscreen.deviceContext, fullscreen.renderContext);
        SwapBuffers(fullscreen.deviceContext);
        glFinish();
        const auto t2 = Clock::now();
        swapTime += t1 - t0;
        presentTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["swap_ms"] = Milliseconds(swapTime) / n;
    state.counters["present_ms"] = Milliseconds(presentTime) / n;
    state.counters["copy_ms"] = Milliseconds(presentTime - swapTime) / n;
}
BENCHMARK(BM_PresentOverSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame of the default scene windowed and fullscreen, alternating, on either screen: on a
// monitor of the emulated size the fullscreen frame is the windowed one plus the 1:1 copy.
void BM_FrameOverWindowed(benchmark::State& state)
{
    if (!OpenBoth()) {
        state.SkipWithError("no display to emulate 1024x768 on (run under Xvfb)");
        return;
    }
    state.SetLabel(OnLargerMonitor() ? "monitor 1280x1024" : "monitor 1024x768");
    Clock::duration windowedTime{}, fullscreenTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Frame(windowed);
        const auto t1 = Clock::now();
        Frame(fullscreen);
        const auto t2 = Clock::now();
        windowedTime += t1 - t0;
        fullscreenTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["windowed_ms"] = Milliseconds(windowedTime) / n;
    state.counters["fullscreen_ms"] = Milliseconds(fullscreenTime) / n;
}
BENCHMARK(BM_FrameOverWindowed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
