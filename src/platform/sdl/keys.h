// Keys (keys.cpp): SDL's keys as Windows' virtual-key codes, and the characters TranslateMessage
// makes of them.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace winapi_detail {

constexpr int kNoVirtualKey = 0;
struct KeyMapping {
    SDL_Scancode scancode;
    int virtualKey;
};
// The table, one line per key, in the order it is written.
extern const KeyMapping kKeyMappings[];
extern const size_t kKeyMappingCount;
// The virtual-key code for a key SDL reported, or kNoVirtualKey.
int VirtualKeyFor(const SDL_Keysym& key);
// The character TranslateMessage makes of a key, with the given modifier state; 0 for none.
int CharacterFor(int virtualKey, Uint16 modifiers);

}  // namespace winapi_detail
