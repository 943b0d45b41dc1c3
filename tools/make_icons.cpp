// Writes the program's icons into a folder (default: data/icons), rendered from the torus itself:
// one frame of the default scene is drawn offscreen, the torus is cut out of it by its depth
// (the black ground and the hole become transparent), cropped to a square and scaled down.
//
//   make-icons [--data DIR] [--out DIR]
//
// Writes torus-viewer-48.png, -64.png, -128.png and -256.png (the freedesktop hicolor sizes) and
// torus-viewer.ico (16, 32, 48 and 256 pixels, for the Windows build). Deterministic: running it
// again on the same machine gives the same bytes. Needs an X display (Xvfb will do).
#include "gl_window.h"
#include "icon_files.h"
#include "icon_image.h"

#include "controls/viewer_state.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A frame in which the tumbling torus leans towards the viewer, so its hole shows, and a viewing
// distance at which it fills most of the square render.
const int kRenderSide = 1024;
const long kFrame = 200;
const float kDistance = -9.0f;
// Room left on each edge of the icon, as a share of the torus's longest side.
const double kMargin = 0.03;

// The depth buffer, top row first: 1.0 where nothing was drawn.
std::vector<float> ReadDepth(int width, int height)
{
    std::vector<float> bottomUp(static_cast<size_t>(width) * height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<float> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * width],
                    &bottomUp[static_cast<size_t>(height - 1 - y) * width], sizeof(float) * width);
    return topDown;
}

// Draws the frame and returns the torus cropped to a square; empty on failure.
RgbaImage RenderTorus()
{
    RgbaImage none;
    if (!OpenToolGlWindow(kRenderSide, kRenderSide)) return none;
    viewer::ResizeViewport(kRenderSide, kRenderSide);
    if (!viewer::InitRenderState()) {
        std::fprintf(stderr, "make-icons: cannot load BG.bmp and Reflect.bmp (use --data DIR)\n");
        CloseToolGlWindow();
        return none;
    }
    // The frames before the one kept only move the scene on (it steps once a frame): each is
    // drawn into one pixel, through the scissor, and none is shown.
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    for (long frame = 1; frame < kFrame; ++frame) viewer::RenderFrame();
    glDisable(GL_SCISSOR_TEST);
    viewer::RenderFrame();
    const std::vector<unsigned char> rgb = ReadToolGlBackBuffer(kRenderSide, kRenderSide);
    const std::vector<float> depth = ReadDepth(kRenderSide, kRenderSide);
    CloseToolGlWindow();
    const RgbaImage shape = CutOutLargestShape(kRenderSide, kRenderSide, rgb, depth);
    if (TouchesEdge(shape)) {
        std::fprintf(stderr, "make-icons: the torus is cut off by the edge of the frame\n");
        return none;
    }
    return CropToSquare(shape, kMargin);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir = "data";
    std::string outDir = "data/icons";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: make-icons [--data DIR] [--out DIR]\n");
            return 2;
        }
    }
    outDir = std::filesystem::absolute(outDir).string();  // before changing folder
    // The scene reads its pictures from the working directory.
    if (chdir(dataDir.c_str()) != 0) {
        std::fprintf(stderr, "make-icons: cannot enter %s: %s\n", dataDir.c_str(),
                     std::strerror(errno));
        return 1;
    }

    // NOTE: SDL's video, which the platform layer brings up with the tool window, stays up until
    // the process ends, as in the viewer. Closing it would close the X display, and Mesa would
    // then unload its driver, whose never-freed state LeakSanitizer could no longer place in a
    // library (the sanitizer suite runs this tool).

    // Default scene: the reflective torus with both orbiting lights.
    viewer::viewDistance = kDistance;
    const RgbaImage torus = RenderTorus();
    if (torus.width == 0) {
        std::fprintf(stderr, "make-icons: nothing was drawn\n");
        return 1;
    }

    bool ok = true;
    for (int side : {48, 64, 128, 256}) {
        const std::string path = outDir + "/torus-viewer-" + std::to_string(side) + ".png";
        const std::vector<unsigned char> png = EncodePngRgba(ScaleSquareDown(torus, side));
        if (png.empty() || !WriteFileBytes(path, png)) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    std::vector<RgbaImage> icoImages;
    for (int side : {16, 32, 48, 256}) icoImages.push_back(ScaleSquareDown(torus, side));
    const std::string ico = outDir + "/torus-viewer.ico";
    if (!WriteIco(ico, icoImages)) {
        std::fprintf(stderr, "make-icons: cannot write %s\n", ico.c_str());
        ok = false;
    }
    if (!ok) return 1;
    std::printf(
        "make-icons: torus of %d pixels a side; wrote 4 PNG icons and torus-viewer.ico to %s\n",
        torus.width, outDir.c_str());
    return 0;
}
