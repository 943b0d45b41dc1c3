// Reader for Windows BMP (DIB) pictures, delivering packed 24-bit RGB.
#pragma once

#include <cstddef>
#include <cstdint>

// A decoded picture. The record and its pixels come from the C allocator: release the pixels,
// then the record, with free().
struct ImageRecord {
    int32_t width;
    int32_t height;
    unsigned char* pixels;  // width * height * 3 bytes: red, green, blue; bottom row first
};

// Largest picture the reader accepts, in pixels per side and in total.
constexpr int32_t kBmpMaxSide = 16384;
constexpr int64_t kBmpMaxPixels = int64_t(1) << 26;  // 64 Mpixel, 192 MiB of RGB

// Reads a BMP file. Null when the file cannot be read or is not a picture the reader accepts.
ImageRecord* ReadBmpFile(const char* fileName);

// Decodes a BMP held in memory (with or without the 14-byte file header). Null on refusal.
ImageRecord* DecodeBmp(const unsigned char* data, size_t size);
