// Small BMP files made in code, for the reader's tests and as seeds for its fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp_writer.h"

// A file and what the reader must make of it: refused, or width x height pixels as 0xRRGGBB,
// bottom row first.
struct BmpCase {
    std::string name;
    std::vector<uint8_t> file;
    bool refused;
    int32_t width;
    int32_t height;
    std::vector<uint32_t> expected;
};

// One case per variant the reader accepts.
std::vector<BmpCase> FormatCases();

// Files that lie: each is refused or decoded to the pixels given.
std::vector<BmpCase> HostileCases();
