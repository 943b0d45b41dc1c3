// Renders one frame of the scene offscreen and saves it as a PNG: the scene is drawn frame after
// frame from its start, exactly as the viewer's loop would, and the last one is kept.
//
//   render-frame --out FILE.png [--frames N] [--size WxH] [--data DIR] [scene options]
//
// Scene options set the viewer state before the first frame:
//   --wireframe        outlines (also switches the reflection off, as the key does)
//   --plain            lit, untextured torus
//   --background       the background panel (reflective mode only)
//   --triangle-strip   build the torus as a triangle strip
//   --turns N          turns of the strip (whole, at least 3)
//   --segments N       steps per turn (whole, at least 3)
//   --no-light0        switch off the green light;  --no-light1: the red light
//   --no-lighting      draw unlit
//   --flat             flat shading
//   --directional      directional lights instead of positional ones
//   --still            step mode: the torus keeps its start angles
//   --distance D       viewing distance (the z translation, negative)
#include "gl_window.h"
#include "png_writer.h"

#include "controls/viewer_state.h"
#include "scene/scene.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Options {
    std::string out;
    std::string dataDir;
    long frames = 1;
    int width = 1024;
    int height = 768;
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: render-frame --out FILE.png [--frames N] [--size WxH] [--data DIR]\n"
                 "       [--wireframe] [--plain] [--background] [--triangle-strip] [--turns N]\n"
                 "       [--segments N] [--no-light0] [--no-light1] [--no-lighting] [--flat]\n"
                 "       [--directional] [--still] [--distance D]\n");
}

bool ParseLong(const char* text, long low, long high, long* value)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

bool ParseSize(const char* text, int* width, int* height)
{
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    const std::string w(text, x);
    long wv = 0, hv = 0;
    if (!ParseLong(w.c_str(), 1, 8192, &wv) || !ParseLong(x + 1, 1, 8192, &hv)) return false;
    *width = static_cast<int>(wv);
    *height = static_cast<int>(hv);
    return true;
}

// Reads the command line into the options and the viewer state. False on anything unknown.
bool ParseArguments(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        if (arg == "--out" && next != nullptr) {
            options->out = next;
            ++i;
        } else if (arg == "--data" && next != nullptr) {
            options->dataDir = next;
            ++i;
        } else if (arg == "--frames" && next != nullptr &&
                   ParseLong(next, 1, 1000000, &options->frames)) {
            ++i;
        } else if (arg == "--size" && next != nullptr &&
                   ParseSize(next, &options->width, &options->height)) {
            ++i;
        } else if (arg == "--turns" && next != nullptr && ParseLong(next, 3, 100000, &number)) {
            viewer::turns = static_cast<double>(number);
            ++i;
        } else if (arg == "--segments" && next != nullptr && ParseLong(next, 3, 100000, &number)) {
            viewer::segmentsPerTurn = static_cast<double>(number);
            ++i;
        } else if (arg == "--distance" && next != nullptr) {
            char* end = nullptr;
            const float d = std::strtof(next, &end);
            if (end == next || *end != '\0') return false;
            viewer::viewDistance = d;
            ++i;
        } else if (arg == "--wireframe") {
            viewer::wireframe = true;
            viewer::reflectionOn = false;
        } else if (arg == "--plain") {
            viewer::reflectionOn = false;
        } else if (arg == "--background") {
            viewer::backgroundOn = true;
        } else if (arg == "--triangle-strip") {
            viewer::useTriangleStrip = 1;
        } else if (arg == "--no-light0") {
            viewer::light0On = false;
        } else if (arg == "--no-light1") {
            viewer::light1On = false;
        } else if (arg == "--no-lighting") {
            viewer::lightingOn = false;
        } else if (arg == "--flat") {
            viewer::smoothShading = false;
        } else if (arg == "--directional") {
            viewer::positionalLights = false;
        } else if (arg == "--still") {
            viewer::stepMode = 1;
        } else {
            std::fprintf(stderr, "render-frame: bad or incomplete option '%s'\n", arg.c_str());
            return false;
        }
    }
    if (options->out.empty()) {
        std::fprintf(stderr, "render-frame: --out is required\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        PrintUsage();
        return 2;
    }
    // Made absolute before the tool changes into the data folder.
    const std::string outPath = std::filesystem::absolute(options.out).string();
    // The scene reads its pictures from the working directory.
    if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "render-frame: cannot enter %s: %s\n", options.dataDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (!OpenToolGlWindow(options.width, options.height)) return 1;

    // The same order as opening the viewer's window: size the viewport, then prepare the state.
    viewer::ResizeViewport(options.width, options.height);
    if (!viewer::InitRenderState()) {
        std::fprintf(stderr,
                     "render-frame: cannot load BG.bmp and Reflect.bmp from the working directory "
                     "(use --data DIR)\n");
        CloseToolGlWindow();
        return 1;
    }
    for (long frame = 1; frame <= options.frames; ++frame) {
        viewer::RenderFrame();
        if (frame < options.frames) SwapToolGlWindow();
    }
    const std::vector<unsigned char> pixels = ReadToolGlBackBuffer(options.width, options.height);
    CloseToolGlWindow();

    if (!WritePngRgb(outPath, options.width, options.height, pixels)) {
        std::fprintf(stderr, "render-frame: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: frame %ld, %dx%d\n", outPath.c_str(), options.frames, options.width,
                options.height);
    return 0;
}
