/*
 * Gives each test a window class whose procedure logs what arrives into one global list, along
 * with pumps that fill the list until a condition holds. A test calls StartPlatformTest, creates
 * and pumps its windows, looks through the list with CountReceived or FindReceived, and ends with
 * FinishPlatformTest. Messages reach the list by two paths: the window procedure, and PumpOnce for
 * WM_QUIT. Two global flags decide which messages the procedure keeps from the default handling.
 */
#include "test_support.h"

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

std::vector<ReceivedMessage> received;
bool swallowScreenSave = true;
bool closeByDefault = false;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded ahead of the early returns, so swallowed messages are in the list too.
    received.push_back({window, message, wParam, lParam});
    if (message == WM_SYSCOMMAND && wParam == SC_SCREENSAVE && swallowScreenSave) return 0;
    if (message == WM_CLOSE && !closeByDefault) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

void StartPlatformTest()
{
    SeamReset();
    received.clear();
    swallowScreenSave = true;
    closeByDefault = false;
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = RecordingWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTestClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
}

void FinishPlatformTest(const std::vector<HWND>& windows)
{
    SeamReset();
    // Windows go before their class: Win32 refuses to unregister a class that still has windows.
    for (HWND window : windows) DestroyWindow(window);
    UnregisterClassA(kTestClass, GetModuleHandleA(nullptr));
}

HWND CreateTestWindow(DWORD style, int width, int height, const char* title)
{
    RECT WindowRect = {0, 0, width, height};
    DWORD exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    AdjustWindowRectEx(&WindowRect, style, FALSE, exStyle);
    // With a frame the adjusted left and top are negative, so the size is the difference: 8 pixels
    // on each side turn 0..640 into -8..648, 656 wide.
    return CreateWindowExA(exStyle, kTestClass, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                           0, WindowRect.right - WindowRect.left,
                           WindowRect.bottom - WindowRect.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

namespace {

void PumpOnce()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT belongs to no window and would never reach the window procedure, so it is
        // recorded here, and the draining goes on.
        if (msg.message == WM_QUIT) {
            received.push_back({nullptr, WM_QUIT, msg.wParam, msg.lParam});
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done)
{
    for (int round = 0; round < 1000; ++round) {
        PumpOnce();
        if (done()) return true;
        SDL_Delay(10);
    }
    return false;
}

void PumpQueued()
{
    PumpOnce();
}

void PumpPending()
{
    // The X server's events and errors for SDL's connection, up to now, read into its queues;
    // then everything SDL has read turned into its events, and a marker queued behind them. The
    // marker taken from the queue is the sign that the layer has pumped all that came before.
    SyncSdlConnection();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_PumpEvents();
    // Static, so repeated calls use up just one of SDL's limited event types, and the lambda below
    // needs no capture.
    static const Uint32 markerType = SDL_RegisterEvents(1);
    ASSERT_NE(markerType, Uint32(-1)) << "no SDL event type left for the marker";
    SDL_Event marker = {};
    marker.type = markerType;
    // 1 means queued; 0 would mean that an event filter dropped the marker.
    ASSERT_EQ(SDL_PushEvent(&marker), 1) << SDL_GetError();
    EXPECT_TRUE(PumpUntil([] { return !SDL_HasEvent(markerType); }))
        << "the layer's pump did not take the marker queued behind the pending events";
}

int CountReceived(UINT message, HWND window)
{
    int count = 0;
    for (const ReceivedMessage& m : received) {
        if (m.message == message && (window == nullptr || m.window == window)) ++count;
    }
    return count;
}

// The pointer leads into the vector's own storage, so read it before pumping again: a new message
// may move the elements.
const ReceivedMessage* FindReceived(UINT message, WPARAM wParam, size_t from)
{
    for (size_t i = from; i < received.size(); ++i) {
        if (received[i].message == message && received[i].wParam == wParam) return &received[i];
    }
    return nullptr;
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // This is the raw wait status: on Linux an exit with 1 reads as 256, and WEXITSTATUS gives the
    // code.
    int result = pclose(pipe);
    if (status != nullptr) *status = result;
    return output;
}

long XwininfoField(unsigned long xWindow, const std::string& field)
{
    std::string output = RunCommand("xwininfo -id " + std::to_string(xWindow));
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find(field + ":");
        if (at == std::string::npos) continue;
        // stol skips the blanks after the colon and stops at the first character that is no digit.
        return std::stol(line.substr(at + field.size() + 1));
    }
    return -1;
}

bool FocusAndWait(HWND window)
{
    PlatformWindow* record = winapi_detail::LookUpWindow(window);
    if (record == nullptr) return false;
    SetFocus(window);
    return PumpUntil(
        [&] { return (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0; });
}
