// Reading a BMP file into memory for DecodeBmp, with a cap on its length.
#include <cstdio>
#include <cstdlib>

#include "image/bmp_reader.h"

namespace {

// The largest picture stored plainly at 32 bits is 256 MiB of pixel data; the rest leaves room
// for headers, a colour table and a gap before the pixels. Anything longer is not a picture we
// read.
constexpr size_t kBmpMaxFileBytes = size_t(kBmpMaxPixels) * 4 + (size_t(16) << 20);

}  // namespace

ImageRecord* ReadBmpFile(const char* fileName)
{
    if (fileName == nullptr) {
        return nullptr;
    }
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    // Read to the end in chunks rather than trusting a size from the file system: pipes and
    // special files have none, and a file may change while it is read.
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
    size_t length = 0;
    bool ok = true;
    for (;;) {
        if (length == capacity) {
            if (capacity > kBmpMaxFileBytes) {
                ok = false;
                break;
            }
            size_t grown = capacity == 0 ? size_t(1) << 16 : capacity * 2;
            if (grown > kBmpMaxFileBytes + 1) {
                grown = kBmpMaxFileBytes + 1;
            }
            unsigned char* larger = static_cast<unsigned char*>(std::realloc(buffer, grown));
            if (larger == nullptr) {
                ok = false;
                break;
            }
            buffer = larger;
            capacity = grown;
        }
        size_t got = std::fread(buffer + length, 1, capacity - length, file);
        length += got;
        if (got == 0) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    ImageRecord* image = ok ? DecodeBmp(buffer, length) : nullptr;
    std::free(buffer);
    return image;
}
