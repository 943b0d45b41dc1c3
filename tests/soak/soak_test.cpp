// Soak: one process draws many frames, rebuilding the torus every 100 frames and toggling
// fullscreen at even intervals, through the real window, layer and GL. Memory, GL names and
// X windows must stay bounded. Not timed: it reports its figures and checks only bounds.
//
// Usage: soak_test [frames [toggles]]   (defaults: 100000 frames, 200 toggles)
#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "controls/key_commands.h"
#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "scene/scene.h"
#include "shell/render_window.h"

using namespace viewer;

namespace {

// Memory that may wobble with the allocator but does not grow with the frames.
constexpr long allowedGrowthKiB = 32 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Figures {
    long rssKiB;
    int lists;
    int textureNames;
    int xWindows;
};

long ResidentKiB()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int CountXWindows()
{
    FILE* tree = popen("xwininfo -root -tree 2>/dev/null | grep -c ' 0x'", "r");
    if (tree == nullptr) return -1;
    int count = -1;
    if (std::fscanf(tree, "%d", &count) != 1) count = -1;
    pclose(tree);
    return count;
}

Figures Measure()
{
    Figures f{ResidentKiB(), 0, 0, CountXWindows()};
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsList(name)) f.lists++;
        if (glIsTexture(name)) f.textureNames++;
    }
    return f;
}

void Print(const char* when, long frame, int toggles, const Figures& f)
{
    std::printf("%-5s frame %7ld  toggles %3d  RSS %7ld KiB  display lists %d  textures %d  "
                "X windows %d\n",
                when, frame, toggles, f.rssKiB, f.lists, f.textureNames, f.xWindows);
    std::fflush(stdout);
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
    const int toggles = argc > 2 ? std::atoi(argv[2]) : 200;
    if (frames < 2000 || toggles < 1) {
        std::fprintf(stderr, "soak_test: at least 2000 frames and 1 toggle\n");
        return 2;
    }
    if (chdir(VIEWER_DATA_DIR) != 0) return 2;

    // No box comes (the 640x480 fullscreen request is granted as an emulated display); one that
    // did would be answered Yes rather than wait for a person.
    SeamAnswerAllBoxes(true);
    fullscreen = false;
    turns = 20;
    segmentsPerTurn = 30;
    if (!OpenRenderWindow("Project #3: Talvoren", 1024, 768, 16, false)) return 1;

    const long toggleEvery = frames / toggles;
    const long warmUp = 1000;
    Figures start{};
    int toggled = 0;
    for (long frame = 1; frame <= frames; ++frame) {
        PumpMessages();
        RenderFrame();
        SwapBuffers(deviceContext);
        if (frame % 100 == 0) {
            // Alternate the strip between two resolutions, as W and Z would.
            keys[(frame / 100) % 2 ? int('W') : int('Z')] = true;
        }
        if (frame % toggleEvery == toggleEvery / 2 && toggled < toggles) {
            keys[VK_F1] = true;
            toggled++;
        }
        if (!ApplyKeyCommands()) {
            std::fprintf(stderr, "soak_test: re-opening the window failed\n");
            return 1;
        }
        keys['W'] = keys['Z'] = false;
        if (frame == warmUp) {
            start = Measure();
            Print("start", frame, toggled, start);
        }
    }
    PumpMessages();
    RenderFrame();  // the frame after a rebuild request holds the new list
    Figures end = Measure();
    Print("end", frames, toggled, end);
    CloseRenderWindow();

    // Bounds: one torus list and six textures live in the current context, the one window, and
    // memory.
    bool ok = true;
    if (end.lists != 1 || end.textureNames != 6) {
        std::fprintf(stderr, "soak_test: GL names grew: %d lists, %d textures\n", end.lists,
                     end.textureNames);
        ok = false;
    }
    if (end.xWindows > start.xWindows) {
        std::fprintf(stderr, "soak_test: X windows grew from %d to %d\n", start.xWindows,
                     end.xWindows);
        ok = false;
    }
    // NOTE: under AddressSanitizer the resident size mostly measures its quarantine, which keeps
    // freed blocks (up to 256 MiB) to catch late uses; there LeakSanitizer checks for leaks at
    // exit instead, and the plain build checks the bound.
    if (kAddressSanitizer) {
        std::printf("RSS bound not checked under AddressSanitizer\n");
    } else if (end.rssKiB - start.rssKiB > allowedGrowthKiB) {
        std::fprintf(stderr, "soak_test: RSS grew by %ld KiB\n", end.rssKiB - start.rssKiB);
        ok = false;
    }
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
