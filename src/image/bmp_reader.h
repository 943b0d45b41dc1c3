// Reader for Windows BMP (DIB) pictures, delivering packed 24-bit RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/failure_reason.h"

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

// Every function below that gives null records why (LastFailure() of common/failure_reason.h), as
// one line without the file's name, e.g. "information header of 124 bytes; only 40 and 12 are
// read"; one that succeeds clears the reason.

// Reads a BMP file. Null when the file cannot be read, is not a regular file, or is not a picture
// the reader accepts.
ImageRecord* ReadBmpFile(const char* fileName);

// Decodes a BMP held in memory (with or without the 14-byte file header). Null on refusal.
ImageRecord* DecodeBmp(const unsigned char* data, size_t size);

// Opens a file for reading in binary mode, but only when it is a regular file, and without ever
// waiting: a named pipe, a device or a directory under a picture's name is refused at once
// (opening a pipe would wait for a writer, and a device may never end). Null when refused or
// when the file cannot be opened.
FILE* OpenRegularFile(const char* fileName);
