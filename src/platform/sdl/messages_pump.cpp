// The message queue: SDL events become window messages, and the program takes them one at a
// time with PeekMessageA.
//
// As on Windows, activation, size and close are sent: the window procedure is called while
// PeekMessageA pumps SDL's events. Key messages and the messages the program posts
// (PostQuitMessage, the characters from TranslateMessage) wait in the queue.
#include "platform/sdl/cover.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/messages.h"
#include "platform/sdl/wm.h"
#include "platform/sdl/x11_errors.h"

using namespace winapi_detail;

namespace {

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = time;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        // In screen coordinates, which start at the primary monitor's top-left.
        msg.pt.x = x - layer.primary.x;
        msg.pt.y = y - layer.primary.y;
    }
    return msg;
}

constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr LPARAM kKeyWasDown = LPARAM(1) << 30;
constexpr LPARAM kKeyReleased = LPARAM(1) << 31;

void SendKey(PlatformWindow* window, int virtualKey, bool down, bool repeat, bool alt, bool control,
             DWORD time)
{
    // Keys with Alt held (but not Control: Control+Alt is AltGr) go to the system, and so do
    // F10 and Alt itself. This holds for releases too, including those SDL reports when the
    // window loses the keyboard focus.
    bool system = virtualKey == VK_F10 || virtualKey == VK_MENU || (alt && !control);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM flags = 1;  // repeat count
    if (alt) flags |= kAltContext;
    if (!down || repeat) flags |= kKeyWasDown;
    if (!down) flags |= kKeyReleased;
    layer.inputMessages.push_back(MakeMessage(window, message, WPARAM(virtualKey), flags, time));
}

// A press records its key's code; a release takes the code its press had. Returns the code.
int HoldOrRelease(int* held, int virtualKey, bool down)
{
    if (!down && *held != kNoVirtualKey) virtualKey = *held;
    *held = down ? virtualKey : kNoVirtualKey;
    return virtualKey;
}

void TranslateKey(const SDL_KeyboardEvent& key)
{
    // The code is the X event's before it (what the key types in the active layout), or, for a
    // key SDL reports without one, that of SDL's table.
    int virtualKey = layer.x11KeyPending ? layer.pendingVirtualKey : VirtualKeyFor(key.keysym);
    layer.x11KeyPending = false;
    bool down = key.type == SDL_KEYDOWN;
    if (key.keysym.scancode >= 0 && key.keysym.scancode < SDL_NUM_SCANCODES)
        virtualKey = HoldOrRelease(&layer.heldBySdlScancode[key.keysym.scancode], virtualKey, down);
    // SDL reports keys without a window while none of ours has the keyboard focus, e.g. keys
    // sent to a minimised window. On Windows a minimised window still takes the keys meant
    // for it, so they go to our window, when there is just one.
    PlatformWindow* window = key.windowID != 0 ? LookUpWindowBySdlId(key.windowID) : SoleWindow();
    if (window == nullptr || virtualKey == kNoVirtualKey) return;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    SendKey(window, virtualKey, down, key.repeat != 0, alt, control, key.timestamp);
}

// An X key event, which SDL passes on before its own report of the same key. Its code is what
// the key types in the layout active at that moment: SDL 2.26 keeps the symbols of the layout it
// started with. A key on a keycode that SDL has no scancode for (where a virtual keyboard puts
// what the layout lacks) has no report of SDL's: its message is sent from the X event.
void TranslateX11Key(const SDL_SysWMmsg* message)
{
    X11Key key;
    if (!ReadX11Key(message, &key)) return;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == Uint32(key.down ? SDL_KEYDOWN : SDL_KEYUP)) {
        layer.x11KeyPending = true;
        layer.pendingVirtualKey = key.virtualKey;
        return;
    }
    int* held = &layer.heldByX11Keycode[key.keycode & 0xff];
    bool repeat = key.down && *held != kNoVirtualKey;
    int virtualKey = HoldOrRelease(held, key.virtualKey, key.down);
    PlatformWindow* window = LookUpWindowByX11Id(key.x11Window);
    if (window == nullptr) window = SoleWindow();
    if (window == nullptr || virtualKey == kNoVirtualKey) return;
    SendKey(window, virtualKey, key.down, repeat, key.alt, key.control, SDL_GetTicks());
}

// The keys that SDL does not report, still down as the window loses the keyboard focus: released
// there, as SDL releases its own, so that none stays held in the program's key table.
void ReleaseX11OnlyKeys(PlatformWindow* window)
{
    for (int& held : layer.heldByX11Keycode) {
        if (held == kNoVirtualKey) continue;
        SendKey(window, held, false, true, false, false, SDL_GetTicks());
        held = kNoVirtualKey;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& event, bool* closeRequested)
{
    PlatformWindow* window = LookUpWindowBySdlId(event.windowID);
    if (window == nullptr) return;
    int width = 0, height = 0;
    // A covering window moved or sized by someone else (a manager that puts it below its panel)
    // is looked at again.
    if (window->coversPrimary &&
        (event.event == SDL_WINDOWEVENT_MOVED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        NoteCoveringWindowMoved();
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (window->minimised) break;
        SendSize(window,
                 (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                                                                : SIZE_RESTORED,
                 event.data1, event.data2, true);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        window->minimised = true;
        SendActivation(window, WA_INACTIVE, true, true);
        if (LookUpWindow(window) != nullptr) SendSize(window, SIZE_MINIMIZED, 0, 0, true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->minimised = false;
        SendActivation(window, WA_ACTIVE, false, true);
        if (LookUpWindow(window) == nullptr) break;
        ClientSize(window, &width, &height);
        SendSize(window, event.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 width, height, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SendActivation(window, WA_ACTIVE, window->minimised, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        ReleaseX11OnlyKeys(window);
        SendActivation(window, WA_INACTIVE, window->minimised, true);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        *closeRequested = true;
        SendToWindow(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void TranslateEvent(const SDL_Event& event, bool* closeRequested)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, closeRequested);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Where no window manager runs, nobody else gives a clicked window the focus.
        if (layer.manager == NO_MANAGER) {
            PlatformWindow* window = LookUpWindowBySdlId(event.button.windowID);
            if (window != nullptr) FocusWindow(window);
        }
        break;
    case SDL_SYSWMEVENT:
        NoteX11WindowEvent(event.syswm.msg);
        TranslateX11Key(event.syswm.msg);
        if (NoteManagerWindowEvent(event.syswm.msg)) layer.managerChanged = true;
        break;
    case SDL_QUIT:
        // SDL follows a close request for its last window with a quit request: that is the same
        // request, and the window has had its WM_CLOSE. (The layer also turns that quit event
        // off.) A quit request of its own asks every window to close.
        if (!*closeRequested) SendCloseToAllWindows();
        break;
    default:
        break;
    }
}

void PumpEvents()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    bool closeRequested = false;
    while (SDL_PollEvent(&event)) TranslateEvent(event, &closeRequested);
    // The monitors and the window manager, as they changed: a window that covers the primary
    // monitor goes where it went.
    FollowChanges();
    // A window shown since the last pump gets its real client size once more: the program sizes
    // its viewport to the size it asked for after showing, and a window manager may already have
    // given the window another.
    SendSizesAfterShow();
    // A window another X client destroyed (seen in those events, or in an X error about it
    // while drawing) closes as if the user had closed it.
    AnnounceGoneWindows();
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window == reinterpret_cast<HWND>(-1)) {
        if (msg.hwnd != nullptr) return false;
    } else if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool TakeFrom(std::deque<MSG>& queue, MSG* msg, HWND window, UINT filterMin, UINT filterMax,
              UINT removeMessage)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (removeMessage & PM_REMOVE) queue.erase(it);
        return true;
    }
    return false;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (msg == nullptr) return FALSE;
    PumpEvents();
    if (TakeFrom(layer.postedMessages, msg, window, filterMin, filterMax, removeMessage))
        return TRUE;
    if (TakeFrom(layer.inputMessages, msg, window, filterMin, filterMax, removeMessage))
        return TRUE;
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    Uint16 modifiers = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? Uint16(SDL_GetModState()) : 0;
    int character = CharacterFor(int(msg->wParam), modifiers);
    if (character == 0) return FALSE;
    UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    layer.postedMessages.push_back(
        MakeMessage(msg->hwnd, message, WPARAM(character), msg->lParam, msg->time));
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr) return 0;
    PlatformWindow* window = LookUpWindow(msg->hwnd);
    if (window == nullptr) return 0;
    return SendToWindow(window, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    layer.postedMessages.push_back(
        MakeMessage(nullptr, WM_QUIT, WPARAM(exitCode), 0, SDL_GetTicks()));
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return 0;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window.
        if (wParam == VK_F4 && (lParam & kAltContext))
            SendToWindow(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are the system's own.
        switch (wParam & 0xFFF0) {
        case SC_SCREENSAVE:
            window->screenSaveToDefault = true;
            break;
        case SC_CLOSE:
            SendToWindow(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            SDL_MinimizeWindow(window->sdlWindow);
            break;
        case SC_MAXIMIZE:
            SDL_MaximizeWindow(window->sdlWindow);
            break;
        case SC_RESTORE:
            SDL_RestoreWindow(window->sdlWindow);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}
