// A writer of Windows BMP files, shared by the picture generator and the tests.
//
// EncodeBmp writes whatever fields it is given, hostile values included, so the reader's tests
// can build files that lie; WriteBmp24 is the plain case: a correct 24-bit picture on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fields of a BMP file, written as given.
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
    int64_t pixelOffset = -1;     // offset in the file header; -1 is where the pixels really start
    std::vector<uint8_t> pixels;  // the pixel bytes as stored
};

// The bytes of a BMP file holding the fields.
std::vector<uint8_t> EncodeBmp(const BmpFields& fields);

// Packs pixel values into BMP rows padded to 4 bytes, in the order given. A value is a palette
// index, a 16 or 32-bit pixel, or 0xRRGGBB for 24 bits.
std::vector<uint8_t> PackRows(int width, int bitCount,
                              const std::vector<std::vector<uint32_t>>& rows);

// Order of the rows in an RGB buffer handed to WriteBmp24.
enum class RowOrder { TopRowFirst, BottomRowFirst };

// Writes an RGB picture (width * height * 3 bytes, red first, rows packed without padding) as a
// bottom-up, uncompressed 24-bit BMP with the 14-byte file header and the 40-byte information
// header. False when the sizes do not match or the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height,
                const std::vector<unsigned char>& rgb, RowOrder order);
