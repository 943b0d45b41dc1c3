// The virtual-key codes of keys: the named keys by what X calls them (keysyms) and by SDL's
// scancodes, the Latin letters and digits, the punctuation of a US keyboard by character and by
// place (XKB's names); and which symbols are letters of no Latin letter's own.
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "common/us_keyboard.h"
#include "platform/sdl/keys.h"
#include "platform/winapi.h"

namespace winapi_detail {

// One line per key that is neither a Latin letter nor a digit (those are computed): the symbol X
// names it by, SDL's scancode for it, and its code. X's symbols are what the key types in the
// active layout; SDL's scancodes are its place, for the key events SDL reports without an X event
// of their own. A key only one side knows has no symbol (0) or no scancode on the other. The
// keypad's symbols follow Num Lock, as on Windows; its scancodes do not.
// clang-format off
const NamedKey kNamedKeys[] = {
    {XK_Escape,           SDL_SCANCODE_ESCAPE,         VK_ESCAPE},
    {XK_Return,           SDL_SCANCODE_RETURN,         VK_RETURN},
    {XK_KP_Enter,         SDL_SCANCODE_KP_ENTER,       VK_RETURN},
    {XK_BackSpace,        SDL_SCANCODE_BACKSPACE,      VK_BACK},
    {XK_Tab,              SDL_SCANCODE_TAB,            VK_TAB},
    {XK_ISO_Left_Tab,     SDL_SCANCODE_UNKNOWN,        VK_TAB},
    {XK_space,            SDL_SCANCODE_SPACE,          VK_SPACE},
    {XK_KP_Space,         SDL_SCANCODE_UNKNOWN,        VK_SPACE},
    {XK_Caps_Lock,        SDL_SCANCODE_CAPSLOCK,       VK_CAPITAL},
    {XK_F1,               SDL_SCANCODE_F1,             VK_F1},
    {XK_F2,               SDL_SCANCODE_F2,             VK_F2},
    {XK_F3,               SDL_SCANCODE_F3,             VK_F3},
    {XK_F4,               SDL_SCANCODE_F4,             VK_F4},
    {XK_F5,               SDL_SCANCODE_F5,             VK_F5},
    {XK_F6,               SDL_SCANCODE_F6,             VK_F6},
    {XK_F7,               SDL_SCANCODE_F7,             VK_F7},
    {XK_F8,               SDL_SCANCODE_F8,             VK_F8},
    {XK_F9,               SDL_SCANCODE_F9,             VK_F9},
    {XK_F10,              SDL_SCANCODE_F10,            VK_F10},
    {XK_F11,              SDL_SCANCODE_F11,            VK_F11},
    {XK_F12,              SDL_SCANCODE_F12,            VK_F12},
    {XK_F13,              SDL_SCANCODE_F13,            VK_F13},
    {XK_F14,              SDL_SCANCODE_F14,            VK_F14},
    {XK_F15,              SDL_SCANCODE_F15,            VK_F15},
    {XK_F16,              SDL_SCANCODE_F16,            VK_F16},
    {XK_F17,              SDL_SCANCODE_F17,            VK_F17},
    {XK_F18,              SDL_SCANCODE_F18,            VK_F18},
    {XK_F19,              SDL_SCANCODE_F19,            VK_F19},
    {XK_F20,              SDL_SCANCODE_F20,            VK_F20},
    {XK_F21,              SDL_SCANCODE_F21,            VK_F21},
    {XK_F22,              SDL_SCANCODE_F22,            VK_F22},
    {XK_F23,              SDL_SCANCODE_F23,            VK_F23},
    {XK_F24,              SDL_SCANCODE_F24,            VK_F24},
    {XK_Print,            SDL_SCANCODE_PRINTSCREEN,    VK_SNAPSHOT},
    {XK_Scroll_Lock,      SDL_SCANCODE_SCROLLLOCK,     VK_SCROLL},
    {XK_Pause,            SDL_SCANCODE_PAUSE,          VK_PAUSE},
    {XK_Break,            SDL_SCANCODE_UNKNOWN,        VK_PAUSE},
    {XK_Insert,           SDL_SCANCODE_INSERT,         VK_INSERT},
    {XK_Home,             SDL_SCANCODE_HOME,           VK_HOME},
    {XK_Prior,            SDL_SCANCODE_PAGEUP,         VK_PRIOR},
    {XK_Delete,           SDL_SCANCODE_DELETE,         VK_DELETE},
    {XK_End,              SDL_SCANCODE_END,            VK_END},
    {XK_Next,             SDL_SCANCODE_PAGEDOWN,       VK_NEXT},
    {XK_Right,            SDL_SCANCODE_RIGHT,          VK_RIGHT},
    {XK_Left,             SDL_SCANCODE_LEFT,           VK_LEFT},
    {XK_Down,             SDL_SCANCODE_DOWN,           VK_DOWN},
    {XK_Up,               SDL_SCANCODE_UP,             VK_UP},
    {XK_Num_Lock,         SDL_SCANCODE_NUMLOCKCLEAR,   VK_NUMLOCK},
    {XK_KP_Divide,        SDL_SCANCODE_KP_DIVIDE,      VK_DIVIDE},
    {XK_KP_Multiply,      SDL_SCANCODE_KP_MULTIPLY,    VK_MULTIPLY},
    {XK_KP_Subtract,      SDL_SCANCODE_KP_MINUS,       VK_SUBTRACT},
    {XK_KP_Add,           SDL_SCANCODE_KP_PLUS,        VK_ADD},
    {XK_KP_0,             SDL_SCANCODE_KP_0,           VK_NUMPAD0},
    {XK_KP_1,             SDL_SCANCODE_KP_1,           VK_NUMPAD1},
    {XK_KP_2,             SDL_SCANCODE_KP_2,           VK_NUMPAD2},
    {XK_KP_3,             SDL_SCANCODE_KP_3,           VK_NUMPAD3},
    {XK_KP_4,             SDL_SCANCODE_KP_4,           VK_NUMPAD4},
    {XK_KP_5,             SDL_SCANCODE_KP_5,           VK_NUMPAD5},
    {XK_KP_6,             SDL_SCANCODE_KP_6,           VK_NUMPAD6},
    {XK_KP_7,             SDL_SCANCODE_KP_7,           VK_NUMPAD7},
    {XK_KP_8,             SDL_SCANCODE_KP_8,           VK_NUMPAD8},
    {XK_KP_9,             SDL_SCANCODE_KP_9,           VK_NUMPAD9},
    {XK_KP_Decimal,       SDL_SCANCODE_KP_PERIOD,      VK_DECIMAL},
    {XK_KP_Separator,     SDL_SCANCODE_KP_COMMA,       VK_SEPARATOR},
    {XK_KP_Insert,        SDL_SCANCODE_UNKNOWN,        VK_INSERT},
    {XK_KP_Delete,        SDL_SCANCODE_UNKNOWN,        VK_DELETE},
    {XK_KP_Home,          SDL_SCANCODE_UNKNOWN,        VK_HOME},
    {XK_KP_End,           SDL_SCANCODE_UNKNOWN,        VK_END},
    {XK_KP_Prior,         SDL_SCANCODE_UNKNOWN,        VK_PRIOR},
    {XK_KP_Next,          SDL_SCANCODE_UNKNOWN,        VK_NEXT},
    {XK_KP_Left,          SDL_SCANCODE_UNKNOWN,        VK_LEFT},
    {XK_KP_Right,         SDL_SCANCODE_UNKNOWN,        VK_RIGHT},
    {XK_KP_Up,            SDL_SCANCODE_UNKNOWN,        VK_UP},
    {XK_KP_Down,          SDL_SCANCODE_UNKNOWN,        VK_DOWN},
    {XK_KP_Begin,         SDL_SCANCODE_KP_CLEAR,       VK_CLEAR},
    {XK_Clear,            SDL_SCANCODE_CLEAR,          VK_CLEAR},
    {XK_Menu,             SDL_SCANCODE_APPLICATION,    VK_APPS},
    {XK_Help,             SDL_SCANCODE_HELP,           VK_HELP},
    {XK_Select,           SDL_SCANCODE_SELECT,         VK_SELECT},
    {XK_Execute,          SDL_SCANCODE_EXECUTE,        VK_EXECUTE},
    {XF86XK_Sleep,        SDL_SCANCODE_SLEEP,          VK_SLEEP},
    // Key messages carry the side-less codes of the modifier keys.
    {XK_Control_L,        SDL_SCANCODE_LCTRL,          VK_CONTROL},
    {XK_Control_R,        SDL_SCANCODE_RCTRL,          VK_CONTROL},
    {XK_Shift_L,          SDL_SCANCODE_LSHIFT,         VK_SHIFT},
    {XK_Shift_R,          SDL_SCANCODE_RSHIFT,         VK_SHIFT},
    {XK_Alt_L,            SDL_SCANCODE_LALT,           VK_MENU},
    {XK_Alt_R,            SDL_SCANCODE_RALT,           VK_MENU},
    {XK_Meta_L,           SDL_SCANCODE_UNKNOWN,        VK_MENU},
    {XK_Meta_R,           SDL_SCANCODE_UNKNOWN,        VK_MENU},
    {XK_ISO_Level3_Shift, SDL_SCANCODE_UNKNOWN,        VK_MENU},
    {XK_Super_L,          SDL_SCANCODE_LGUI,           VK_LWIN},
    {XK_Super_R,          SDL_SCANCODE_RGUI,           VK_RWIN},
    // The extra key of an ISO keyboard, by place; a US keyboard has none.
    {0,                   SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};
// clang-format on
const size_t kNamedKeyCount = sizeof(kNamedKeys) / sizeof(kNamedKeys[0]);

// clang-format off
const PunctuationKey kPunctuationKeys[] = {
    {VK_OEM_1,      ';',  ':', SDL_SCANCODE_SEMICOLON},
    {VK_OEM_PLUS,   '=',  '+', SDL_SCANCODE_EQUALS},
    {VK_OEM_COMMA,  ',',  '<', SDL_SCANCODE_COMMA},
    {VK_OEM_MINUS,  '-',  '_', SDL_SCANCODE_MINUS},
    {VK_OEM_PERIOD, '.',  '>', SDL_SCANCODE_PERIOD},
    {VK_OEM_2,      '/',  '?', SDL_SCANCODE_SLASH},
    {VK_OEM_3,      '`',  '~', SDL_SCANCODE_GRAVE},
    {VK_OEM_4,      '[',  '{', SDL_SCANCODE_LEFTBRACKET},
    {VK_OEM_5,      '\\', '|', SDL_SCANCODE_BACKSLASH},
    {VK_OEM_6,      ']',  '}', SDL_SCANCODE_RIGHTBRACKET},
    {VK_OEM_7,      '\'', '"', SDL_SCANCODE_APOSTROPHE},
};
// clang-format on
const size_t kPunctuationKeyCount = sizeof(kPunctuationKeys) / sizeof(kPunctuationKeys[0]);

// One line per range of keysyms that are letters with no Latin letter of their own: the
// letters of Latin-1 and Latin-2 to 4 (accented), kana, Arabic, Cyrillic, Greek, Hebrew, Thai
// and Hangul, as X numbers them; and Unicode's letters outside its punctuation and symbols.
struct KeysymRange {
    unsigned long first;
    unsigned long last;
};
// clang-format off
const KeysymRange kLetterRanges[] = {
    {0x00c0, 0x00d6},
    {0x00d8, 0x00f6},
    {0x00f8, 0x00ff},
    {0x01a1, 0x03fe},
    {0x04a6, 0x04dd},
    {0x05c1, 0x05f2},
    {0x06a1, 0x06af},
    {0x06b1, 0x06ff},
    {0x07a1, 0x07ad},
    {0x07b1, 0x07f9},
    {0x0ce0, 0x0cfa},
    {0x0da1, 0x0def},
    {0x0ea1, 0x0efa},
    {0x10000c0, 0x1001fff},
    {0x1002c00, 0x1002fff},
    {0x1003040, 0x100fdff},
    {0x100ff21, 0x100ff3a},
    {0x100ff41, 0x100ff5a},
    {0x100ff66, 0x110ffff},
};
// clang-format on

int VirtualKeyForKeysym(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z) return int(keysym - XK_a + 'A');
    if (keysym >= XK_A && keysym <= XK_Z) return int(keysym - XK_A + 'A');
    if (keysym >= XK_0 && keysym <= XK_9) return int(keysym - XK_0 + '0');
    for (size_t i = 0; keysym != 0 && i < kNamedKeyCount; ++i) {
        if (kNamedKeys[i].keysym == keysym) return kNamedKeys[i].virtualKey;
    }
    return kNoVirtualKey;
}

int VirtualKeyForPunctuation(unsigned long keysym)
{
    for (size_t i = 0; i < kPunctuationKeyCount; ++i) {
        const PunctuationKey& key = kPunctuationKeys[i];
        if (keysym == (unsigned char)key.plain || keysym == (unsigned char)key.shifted)
            return key.virtualKey;
    }
    return kNoVirtualKey;
}

int VirtualKeyForPlace(const char* name)
{
    // The extra key of an ISO keyboard, which a US keyboard lacks.
    if (SDL_strncmp(name, "LSGT", 4) == 0) return VK_OEM_102;
    // What a US keyboard types there, as its symbol: X's symbol for a character of ASCII is the
    // character itself.
    unsigned long typed = (unsigned char)UsCharacterAt(name);
    if (typed == 0) return kNoVirtualKey;
    int virtualKey = VirtualKeyForKeysym(typed);
    return virtualKey != kNoVirtualKey ? virtualKey : VirtualKeyForPunctuation(typed);
}

bool IsCharacterKeysym(unsigned long keysym)
{
    // Latin-1 and the older sets up to Hangul, the dead keys (which type an accent), and Unicode.
    return (keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0x13ff) ||
           (keysym >= 0x20a0 && keysym <= 0x20ff) ||
           (keysym >= XK_dead_grave && keysym <= XK_dead_greek) ||
           (keysym >= 0x1000020 && keysym <= 0x110ffff);
}

bool IsLetterKeysym(unsigned long keysym)
{
    for (const KeysymRange& range : kLetterRanges) {
        if (keysym >= range.first && keysym <= range.last) return true;
    }
    return false;
}

}  // namespace winapi_detail
