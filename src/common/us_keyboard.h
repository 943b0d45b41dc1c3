// The places of a US keyboard by their XKB names, and what the key at each place types there.
// XKB names a key by its place whatever the layout and the keycodes: four characters, the row
// (AE, the digits, down to AB, the bottom row) and the column from 01, or a name of its own for
// the keys outside the rows (TLDE left of 1, BKSL above Return, LSGT beside the left Shift).
#pragma once

#include <cstring>

// What the key at the named place (four characters, not terminated) types unshifted on a US
// keyboard, or 0 where that keyboard has no key there (LSGT, the extra key of ISO keyboards).
inline char UsCharacterAt(const char* name)
{
    if (std::strncmp(name, "TLDE", 4) == 0) return '`';
    if (std::strncmp(name, "BKSL", 4) == 0) return '\\';
    static const char* const kRows[] = {"AE1234567890-=", "ADqwertyuiop[]", "ACasdfghjkl;'",
                                        "ABzxcvbnm,./"};
    bool numbered = name[2] >= '0' && name[2] <= '9' && name[3] >= '0' && name[3] <= '9';
    int column = numbered ? (name[2] - '0') * 10 + (name[3] - '0') : 0;
    for (const char* row : kRows) {
        if (std::strncmp(name, row, 2) == 0 && column >= 1 && column <= int(std::strlen(row)) - 2)
            return row[column + 1];
    }
    return 0;
}
