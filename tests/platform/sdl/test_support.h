// Helpers for the tests of the Win32 subset: a recording window procedure, a test window, a
// message pump with a bound, and the X tools that look at windows from outside.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/keys.h"
#include "platform/sdl/layer.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/seam.h"

struct ReceivedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Everything the test procedure received, sent or dispatched, in order.
extern std::vector<ReceivedMessage> received;

// How the test procedure answers.
extern bool swallowScreenSave;  // true: SC_SCREENSAVE returns 0 without DefWindowProcA
extern bool closeByDefault;     // true: WM_CLOSE goes to DefWindowProcA (which destroys)

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr const char* kTestClass = "WinapiTest";

// Resets the seam and the recording, registers the test class.
void StartPlatformTest();
// Destroys every window given, unregisters the test class.
void FinishPlatformTest(const std::vector<HWND>& windows);

// A window of the test class whose client area is width x height, made the way the viewer
// makes it (AdjustWindowRectEx, then CreateWindowExA with the adjusted size). Hidden.
HWND CreateTestWindow(DWORD style, int width, int height, const char* title);

// Pumps (peek, translate, dispatch) until the predicate holds or about ten seconds passed.
bool PumpUntil(const std::function<bool()>& done);
// Pumps the events already in SDL's queue (those a test pushed itself).
void PumpQueued();
// Pumps until the layer has taken everything pending now: what the X server sent SDL's
// connection before a round trip made here, and the events already in SDL's queue (a marker
// event queued behind them shows they went through the pump).
void PumpPending();
// A round trip on SDL's X connection (when a window of SDL's exists): the events and errors the
// server made for it before are in Xlib's queue, or handled, afterwards.
void SyncSdlConnection();

int CountReceived(UINT message, HWND window = nullptr);
const ReceivedMessage* FindReceived(UINT message, WPARAM wParam, size_t from = 0);

// The X11 window id behind a window.
unsigned long XWindowOf(HWND window);
// The keyboard of the test display: the keycode of the key at an XKB place ("AD06"; 0 for
// none); the code the layer gives that key in a group, read on a new connection, which loads the
// keymap as it is now (-1 when there is no such key); a keysym (by its name) put on the highest
// keycode that has none, as a virtual keyboard does (that keycode, 0 when none is free); a press
// or release of a keycode in a group sent to a window, as the server would deliver it.
unsigned KeycodeAtPlace(const char* place);
int VirtualKeyAtPlace(const char* place, int group);
unsigned PutOnSpareKeycode(const char* keysymName);
bool SendX11Key(unsigned long xWindow, unsigned keycode, int group, bool down);
// Asks the window to close the way a window manager's close button does (WM_DELETE_WINDOW),
// from a connection of its own. False when the display cannot be reached.
bool SendDeleteWindowRequest(unsigned long xWindow);
// Destroys the X window from a connection of its own, as `xdotool windowclose` does.
bool DestroyXWindowFromOutside(unsigned long xWindow);
// Runs a shell command; its standard output, and its exit status in *status when given.
std::string RunCommand(const std::string& command, int* status = nullptr);
// The value of a "Name: value" line of xwininfo's output for the window, or -1.
long XwininfoField(unsigned long xWindow, const std::string& field);
// The colour of one pixel of the X window as the server shows it (a 24-bit TrueColor screen).
bool ReadXWindowPixel(unsigned long xWindow, int x, int y, unsigned char rgb[3]);
// Makes the window the keyboard focus and waits until SDL knows it.
bool FocusAndWait(HWND window);
