// What the message pump costs when nothing is pending: PeekMessageA with an empty queue, with one
// window that covers the primary monitor (a popup of the monitor's size at its top-left, as the
// program's fullscreen window is) shown. The frame loop calls it once a frame, so this is the
// layer's fixed cost per frame besides drawing and the swap.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/winapi.h"

namespace {

LRESULT CALLBACK PumpBenchProc(HWND window, UINT message, WPARAM wordParam, LPARAM longParam)
{
    return DefWindowProcA(window, message, wordParam, longParam);
}

// The covering window, shown; null when there is no display. The emulated display is off again
// when it returns (the window keeps covering the monitor), so the benchmarks after this one open
// plain windows.
HWND OpenCoveringWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc;
        std::memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = PumpBenchProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PumpBench";
        if (!RegisterClassA(&wc)) return nullptr;
        registered = true;
    }
    // As the program goes fullscreen: an emulated 640 x 480 display, and a popup that covers the
    // primary monitor for it.
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return nullptr;
    HWND window = CreateWindowExA(0, "PumpBench", "pump", WS_POPUP, 0, 0, 640, 480, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ChangeDisplaySettingsA(nullptr, 0);
    if (window != nullptr) ShowWindow(window, SW_SHOW);
    return window;
}

void BM_PeekMessageIdle(benchmark::State& state)
{
    HWND window = OpenCoveringWindow();
    if (window == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    MSG msg;
    // Whatever showing the window queued is taken first.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    for (auto _ : state) {
        BOOL got = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(got);
    }
    DestroyWindow(window);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}
BENCHMARK(BM_PeekMessageIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
