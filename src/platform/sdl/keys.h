// Keys (keys.cpp, keys_symbols.cpp, keys_x11.cpp): the keys as Windows' virtual-key codes, for what
// they type in the active layout, and the characters TranslateMessage makes of them.
#pragma once

#include <SDL.h>

#include <cstddef>

struct _XDisplay;

namespace winapi_detail {

constexpr int kNoVirtualKey = 0;
// The named keys (keys_symbols.cpp), one line each: what X calls the symbol (0 for none), SDL's
// scancode (SDL_SCANCODE_UNKNOWN for none) and the virtual-key code.
struct NamedKey {
    unsigned long keysym;
    SDL_Scancode scancode;
    int virtualKey;
};
extern const NamedKey kNamedKeys[];
extern const size_t kNamedKeyCount;
// The virtual-key code for a key SDL reported without an X key event, or kNoVirtualKey.
int VirtualKeyFor(const SDL_Keysym& key);
// The punctuation keys of a US keyboard, one line each: the code, what the key types plain and
// shifted, and SDL's scancode for its place. TranslateMessage reads the characters by code, what a
// key types is read by character (Dvorak's comma in W's place is VK_OEM_COMMA, not W), and SDL's
// own key events by scancode.
struct PunctuationKey {
    int virtualKey;
    char plain;
    char shifted;
    SDL_Scancode scancode;
};
extern const PunctuationKey kPunctuationKeys[];
extern const size_t kPunctuationKeyCount;
// What a key types, as X names it (keysyms): the named keys and the Latin letters and digits;
// the punctuation of a US keyboard, by character; the places of a US keyboard that type
// characters, by XKB's four-letter names ("AD06"). Each gives kNoVirtualKey for what it does not
// know.
int VirtualKeyForKeysym(unsigned long keysym);
int VirtualKeyForPunctuation(unsigned long keysym);
// The code of the key at a place (four characters, not terminated): what a US keyboard types
// there.
int VirtualKeyForPlace(const char* name);
// A keysym that types a character (a letter, a digit, punctuation, a symbol, a dead key's accent).
bool IsCharacterKeysym(unsigned long keysym);
// A letter that is not one of the 26 Latin ones: of another script, or accented.
bool IsLetterKeysym(unsigned long keysym);
// The code of a key the X server reported: what it types in the event's layout (group).
// display: the connection the event came on, whose keymap Xlib keeps current.
int VirtualKeyForX11Key(struct _XDisplay* display, unsigned keycode, unsigned state);
// A key press or release that the X server reported, read from one of SDL's window-manager
// events (keys_x11.cpp): its window, its keycode, its code and the modifiers that were held.
struct X11Key {
    unsigned long x11Window;
    unsigned keycode;
    bool down;
    int virtualKey;
    bool alt;
    bool control;
};
// False for every other event.
bool ReadX11Key(const SDL_SysWMmsg* message, X11Key* key);
// The character TranslateMessage makes of a key, with the given modifier state; 0 for none.
int CharacterFor(int virtualKey, Uint16 modifiers);

}  // namespace winapi_detail
