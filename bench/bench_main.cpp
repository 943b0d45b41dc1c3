// The benchmarks' entry: opens the shared GL context first, so that the report's header names
// the GL renderer the figures were measured on.
#include <benchmark/benchmark.h>

#include "bench_context.h"

#include <GL/gl.h>

#include <string>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (EnsureBenchContext()) {
        const GLubyte* renderer = glGetString(GL_RENDERER);
        const GLubyte* version = glGetString(GL_VERSION);
        benchmark::AddCustomContext(
            "gl_renderer", renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "?");
        benchmark::AddCustomContext(
            "gl_version", version != nullptr ? reinterpret_cast<const char*>(version) : "?");
    } else {
        benchmark::AddCustomContext("gl_renderer", "none (no display): GL benchmarks are skipped");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
