// The virtual-key code of a key as the X server reports it: what the key types in the layout
// (XKB group) that is active at that moment, with the layout's options and any remapping.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/sdl/keys.h"
#include "platform/winapi.h"

namespace winapi_detail {

namespace {

// The symbol of a key in the event's group and at the level that these modifiers choose.
KeySym SymbolAt(Display* display, unsigned keycode, unsigned modifiers)
{
    unsigned unused = 0;
    KeySym symbol = NoSymbol;
    if (!XkbLookupKeySym(display, KeyCode(keycode), modifiers, &unused, &symbol)) return NoSymbol;
    return symbol;
}

// The XKB name of the key's place ("AD06"), asked of the server: only keys that type neither a
// Latin letter, a digit nor a named key need it. False where the server names no such key.
bool PlaceOf(Display* display, unsigned keycode, char name[XkbKeyNameLength])
{
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) return false;
    bool found = XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success &&
                 keyboard->names != nullptr && keyboard->names->keys != nullptr &&
                 keycode >= keyboard->min_key_code && keycode <= keyboard->max_key_code;
    if (found) {
        for (int i = 0; i < XkbKeyNameLength; ++i) name[i] = keyboard->names->keys[keycode].name[i];
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

}  // namespace

int VirtualKeyForX11Key(Display* display, unsigned keycode, unsigned state)
{
    // The level without Shift, Lock, Control, Alt or AltGr: a key's code does not change with
    // them, as on Windows. The group and Num Lock (the keypad's digits) count.
    unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    unsigned modifiers = XkbBuildCoreState(state & numLock, XkbGroupForCoreState(state));
    KeySym plain = SymbolAt(display, keycode, modifiers);
    int virtualKey = VirtualKeyForKeysym(plain);
    if (virtualKey != kNoVirtualKey) return virtualKey;
    // A digit on the shifted level is the key's digit (the top row of a French keyboard types
    // "&" and, shifted, "1": it is the 1 key, as on Windows).
    KeySym shifted = SymbolAt(display, keycode, modifiers | ShiftMask);
    if (shifted >= XK_0 && shifted <= XK_9) return int(shifted - XK_0 + '0');
    if (!IsCharacterKeysym(plain)) return kNoVirtualKey;
    virtualKey = VirtualKeyForPunctuation(plain);
    if (virtualKey != kNoVirtualKey) return virtualKey;
    char name[XkbKeyNameLength] = {};
    int place = PlaceOf(display, keycode, name) ? VirtualKeyForPlace(name) : kNoVirtualKey;
    // A letter of another script: the Latin letter of its place on a US keyboard.
    bool letterPlace = place >= 'A' && place <= 'Z';
    if (letterPlace && IsLetterKeysym(plain)) return place;
    // Any other character: the code of the punctuation key whose place it has (the OEM codes lie
    // above the letters and digits), or, at the place of a letter or a digit, the code Windows
    // gives the odd character keys.
    return place >= VK_OEM_1 ? place : VK_OEM_8;
}

bool ReadX11Key(const SDL_SysWMmsg* message, X11Key* key)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = message->msg.x11.event;
    if (event.type != KeyPress && event.type != KeyRelease) return false;
    const XKeyEvent& x = event.xkey;
    key->x11Window = x.window;
    key->keycode = x.keycode;
    key->down = event.type == KeyPress;
    key->virtualKey = VirtualKeyForX11Key(x.display, x.keycode, x.state);
    key->alt = (x.state & Mod1Mask) != 0;
    key->control = (x.state & ControlMask) != 0;
    return true;
}

}  // namespace winapi_detail
