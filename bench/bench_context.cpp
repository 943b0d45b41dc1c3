#include "bench_context.h"

#include <unistd.h>

#include <cstdio>

#include "controls/viewer_state.h"
#include "gl_window.h"
#include "scene/scene.h"

bool EnsureBenchContext()
{
    // Opened once and kept until the process ends: the benchmark library calls each benchmark
    // several times while it settles the iteration count.
    static const bool open = OpenToolGlWindow(kBenchWidth, kBenchHeight);
    return open;
}

bool EnsureBenchScene()
{
    static bool prepared = false;
    if (prepared) return true;
    if (!EnsureBenchContext()) return false;
    // The scene reads its pictures from the working directory.
    if (chdir(BENCH_DATA_DIR) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", BENCH_DATA_DIR);
        return false;
    }
    viewer::ResetViewerState();
    viewer::ResizeViewport(kBenchWidth, kBenchHeight);
    prepared = viewer::InitRenderState();
    return prepared;
}
