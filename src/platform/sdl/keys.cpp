// Virtual-key codes for the keys SDL reports without an X key event of their own (keys_x11.cpp
// reads what the others type), and the characters TranslateMessage makes of them.
#include "platform/sdl/keys.h"
#include "platform/winapi.h"

namespace winapi_detail {

int VirtualKeyFor(const SDL_Keysym& key)
{
    // A letter follows the layout (the key that types "a" is 'A' on every layout), as on Windows.
    if (key.sym >= 'a' && key.sym <= 'z') return int(key.sym - 'a' + 'A');
    // Everything else by its place: the letters, the digits (SDL numbers them 1 to 9, then 0),
    // the named keys and the punctuation keys.
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return int(key.scancode - SDL_SCANCODE_A + 'A');
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        return key.scancode == SDL_SCANCODE_0 ? '0' : int(key.scancode - SDL_SCANCODE_1 + '1');
    for (size_t i = 0; key.scancode != SDL_SCANCODE_UNKNOWN && i < kNamedKeyCount; ++i) {
        if (kNamedKeys[i].scancode == key.scancode) return kNamedKeys[i].virtualKey;
    }
    for (size_t i = 0; i < kPunctuationKeyCount; ++i) {
        if (kPunctuationKeys[i].scancode == key.scancode) return kPunctuationKeys[i].virtualKey;
    }
    return kNoVirtualKey;
}

int CharacterFor(int virtualKey, Uint16 modifiers)
{
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    bool control = (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) return virtualKey - 'A' + 1;
        bool upper = shift != ((modifiers & KMOD_CAPS) != 0);
        return upper ? virtualKey : virtualKey - 'A' + 'a';
    }
    switch (virtualKey) {
    case VK_ESCAPE:
        return '\x1b';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_SPACE:
        return ' ';
    default:
        break;
    }
    if (control) return 0;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return '0' + virtualKey - VK_NUMPAD0;
    // NOTE: keys other than letters give the characters of the US layout; SDL tells only which
    // key went down, and the layout's own characters would need text input to be switched on.
    static const char kShiftedDigits[] = ")!@#$%^&*(";
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? kShiftedDigits[virtualKey - '0'] : virtualKey;
    for (size_t i = 0; i < kPunctuationKeyCount; ++i) {
        const PunctuationKey& key = kPunctuationKeys[i];
        if (key.virtualKey == virtualKey) return shift ? key.shifted : key.plain;
    }
    // The keypad's operators, and the extra key of an ISO keyboard, which types what the
    // backslash key does.
    static const struct {
        int virtualKey;
        char plain;
        char shifted;
    } kOtherKeys[] = {
        {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'},    {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},  {VK_DIVIDE, '/', '/'}, {VK_OEM_102, '\\', '|'},
    };
    for (const auto& key : kOtherKeys) {
        if (key.virtualKey == virtualKey) return shift ? key.shifted : key.plain;
    }
    return 0;
}

}  // namespace winapi_detail
