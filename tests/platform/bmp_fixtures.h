// Small BMP files made in code, for the reader's tests and as seeds for its fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fields of a BMP file. WriteBmp writes them as given, hostile values included.
struct BmpFields {
    bool fileHeader = true;
    uint32_t headerBytes = 40;  // 12 writes the OS/2 core header; anything else the 40-byte layout
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;    // written right after the information header
    std::vector<uint32_t> palette;  // 0xRRGGBB per entry
    size_t gap = 0;                 // unused bytes between the colour table and the pixels
    int64_t pixelOffset = -1;       // offset in the file header; -1 is where the pixels really start
    std::vector<uint8_t> pixels;    // the pixel bytes as stored
};

std::vector<uint8_t> WriteBmp(const BmpFields& fields);

// Packs pixel values into BMP rows padded to 4 bytes, in the order given. A value is a palette
// index, a 16 or 32-bit pixel, or 0xRRGGBB for 24 bits.
std::vector<uint8_t> PackRows(int width, int bitCount, const std::vector<std::vector<uint32_t>>& rows);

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
