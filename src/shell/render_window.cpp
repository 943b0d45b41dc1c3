// Opening and closing the render window with its display mode, pixel format and GL context.
#include "shell/render_window.h"

#include "controls/viewer_state.h"
#include "scene/scene.h"
#include "shell/failure_report.h"

#include <cstring>

namespace viewer {

namespace {

const char* const kClassName = "OpenGL";

// The pixel format request: built once per run, the first time opening gets past window
// creation, and reused by every later opening.
PIXELFORMATDESCRIPTOR pixelFormatRequest;
bool pixelFormatBuilt = false;

void BuildPixelFormatRequest(int colourBits)
{
    pixelFormatRequest = PixelFormatRequest(colourBits);
    pixelFormatBuilt = true;
}

// A start-up failure: everything acquired so far is released before the user is told. The cause
// of a failed platform call (`operation`) goes to standard error first, while the platform still
// holds its reason.
bool FailOpening(const char* text, const char* operation)
{
    if (operation != nullptr) ReportPlatformFailure(operation);
    CloseRenderWindow();
    MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

bool OpenRenderWindow(const char* title, int width, int height, int colourBits, bool wantFullscreen)
{
    RECT WindowRect;
    WindowRect.left = 0;
    WindowRect.top = 0;
    WindowRect.right = width;
    WindowRect.bottom = height;

    fullscreen = wantFullscreen;
    instanceHandle = GetModuleHandleA(nullptr);

    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = ViewerWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instanceHandle;
    wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) {
        ReportPlatformFailure("RegisterClassA");
        MessageBoxA(nullptr, "Failed To Register The Window Class.", "ERROR",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    if (fullscreen) {
        DEVMODEA dmScreenSettings;
        std::memset(&dmScreenSettings, 0, sizeof(dmScreenSettings));
        dmScreenSettings.dmSize = sizeof(dmScreenSettings);
        dmScreenSettings.dmPelsWidth = static_cast<DWORD>(width);
        dmScreenSettings.dmPelsHeight = static_cast<DWORD>(height);
        dmScreenSettings.dmBitsPerPel = static_cast<DWORD>(colourBits);
        dmScreenSettings.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        ClearFailure();
        LONG changed = ChangeDisplaySettingsA(&dmScreenSettings, CDS_FULLSCREEN);
        // NOTE: Windows 8 and later refuse every mode below 32 bits per pixel to a program whose
        // manifest names them (their displays run at 32 bits whatever a program asks for). When
        // the mode is refused, the asked size at the display's own depth serves, as on X, which
        // cannot change depth; only a display without that size leads to the question. Any other
        // failure (the driver's, the system's) is not the depth's, and is not tried again.
        if (changed == DISP_CHANGE_BADMODE) {
            dmScreenSettings.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
            ClearFailure();
            changed = ChangeDisplaySettingsA(&dmScreenSettings, CDS_FULLSCREEN);
        }
        if (changed != DISP_CHANGE_SUCCESSFUL) {
            // Taken now: the question box may record reasons of its own.
            char cause[600];
            DescribeModeRefusal(changed, dmScreenSettings, cause, sizeof cause);
            ClearFailure();
            if (MessageBoxA(nullptr,
                            "The Requested Fullscreen Mode Is Not Supported By\n"
                            "Your Video Card. Use Windowed Mode Instead?",
                            "Vexa GL", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
                fullscreen = false;
            } else {
                // NOTE: the class stays registered; the program ends right after this. A box
                // that could not be shown answers No by itself, and records why.
                if (*LastFailure() != '\0')
                    SayOnStandardError("%s, and no box could offer the windowed mode", cause);
                else
                    SayOnStandardError("%s, and the windowed mode was declined", cause);
                MessageBoxA(nullptr, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP);
                return false;
            }
        }
    }

    DWORD dwExStyle;
    DWORD dwStyle;
    if (fullscreen) {
        dwExStyle = WS_EX_APPWINDOW;
        dwStyle = WS_POPUP;
        ShowCursor(FALSE);
    } else {
        dwExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        dwStyle = WS_OVERLAPPEDWINDOW;
    }
    AdjustWindowRectEx(&WindowRect, dwStyle, FALSE, dwExStyle);

    windowHandle = CreateWindowExA(
        dwExStyle, kClassName, title, dwStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
        WindowRect.right - WindowRect.left, WindowRect.bottom - WindowRect.top, nullptr, nullptr,
        instanceHandle, nullptr);
    if (windowHandle == nullptr) return FailOpening("Window Creation Error.", "CreateWindowExA");

    if (!pixelFormatBuilt) BuildPixelFormatRequest(colourBits);

    deviceContext = GetDC(windowHandle);
    if (deviceContext == nullptr) return FailOpening("Can't Create A GL Device Context.", "GetDC");

    int pixelFormat = ChoosePixelFormat(deviceContext, &pixelFormatRequest);
    if (pixelFormat == 0)
        return FailOpening("Can't Find A Suitable PixelFormat.", "ChoosePixelFormat");

    if (!SetPixelFormat(deviceContext, pixelFormat, &pixelFormatRequest))
        return FailOpening("Can't Set The PixelFormat.", "SetPixelFormat");

    renderContext = wglCreateContext(deviceContext);
    if (renderContext == nullptr)
        return FailOpening("Can't Create A GL Rendering Context.", "wglCreateContext");

    if (!wglMakeCurrent(deviceContext, renderContext))
        return FailOpening("Can't Activate The GL Rendering Context.", "wglMakeCurrent");
    SyncSwapsToDisplay();

    ShowWindow(windowHandle, SW_SHOW);
    SetForegroundWindow(windowHandle);
    SetFocus(windowHandle);

    // The requested client size, not the adjusted window rectangle.
    ResizeViewport(width, height);

    ClearFailure();
    if (!InitRenderState()) {
        // The texture set is what fails: the picture named, and why the reader refused it.
        const char* cause = LastFailure();
        SayOnStandardError("%s", *cause != '\0' ? cause : "the scene could not be prepared");
        return FailOpening("Initialization Failed.", nullptr);
    }

    return true;
}

namespace {

void ReportShutdownError(const char* text, const char* operation)
{
    ReportPlatformFailure(operation);
    MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CloseRenderWindow()
{
    if (fullscreen) {
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }

    if (renderContext != nullptr) {
        if (!wglMakeCurrent(nullptr, nullptr))
            ReportShutdownError("Release Of DC And RC Failed.", "wglMakeCurrent");
        if (!wglDeleteContext(renderContext))
            ReportShutdownError("Release Rendering Context Failed.", "wglDeleteContext");
        renderContext = nullptr;
    }

    if (deviceContext != nullptr) {
        if (!ReleaseDC(windowHandle, deviceContext))
            ReportShutdownError("Release Device Context Failed.", "ReleaseDC");
        deviceContext = nullptr;
    }

    if (windowHandle != nullptr) {
        if (!DestroyWindow(windowHandle))
            ReportShutdownError("Could Not Release hWnd.", "DestroyWindow");
        windowHandle = nullptr;
    }

    if (!UnregisterClassA(kClassName, instanceHandle))
        ReportShutdownError("Could Not Unregister Class.", "UnregisterClassA");
}

}  // namespace viewer
