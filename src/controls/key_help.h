// The keys as a person reads about them: the rows of the key table that --help prints (and the
// manual page and README.txt repeat). Each row names the virtual-key codes it is about, so a
// test can set exactly those entries of the key table and see that they act.
#pragma once

#include <cstddef>

namespace viewer {

struct KeyHelp {
    int codes[2];      // the virtual-key codes of the row; 0 where a row has only one
    const char* keys;  // the keys as printed on the keyboard, "A / B" for a pair
    bool held;         // acts for as long as the key is down, not once per press
    const char* text;  // what the keys do, lower case, no full stop
};

extern const KeyHelp kKeyHelp[];
extern const size_t kKeyHelpCount;

}  // namespace viewer
