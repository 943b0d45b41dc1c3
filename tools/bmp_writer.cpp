#include "bmp_writer.h"

#include <cstdint>
#include <cstdio>

namespace {

// BMP stores every field little-endian, whatever the host.
void Put16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>((v >> shift) & 0xff));
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height,
                const std::vector<unsigned char>& rgbTopDown)
{
    if (width <= 0 || height <= 0) return false;
    if (rgbTopDown.size() != static_cast<size_t>(width) * height * 3) return false;

    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t headerBytes = 14 + 40;

    std::vector<unsigned char> file;
    file.reserve(headerBytes + pixelBytes);

    // File header.
    file.push_back('B');
    file.push_back('M');
    Put32(file, headerBytes + pixelBytes);  // file size
    Put16(file, 0);
    Put16(file, 0);
    Put32(file, headerBytes);  // offset of the pixel data

    // Information header (BITMAPINFOHEADER layout).
    Put32(file, 40);
    Put32(file, static_cast<uint32_t>(width));
    Put32(file, static_cast<uint32_t>(height));  // positive: bottom row first
    Put16(file, 1);                              // planes
    Put16(file, 24);                             // bits per pixel
    Put32(file, 0);                              // no compression
    Put32(file, pixelBytes);
    Put32(file, 2835);                           // 72 dpi, in pixels per metre
    Put32(file, 2835);
    Put32(file, 0);                              // no palette
    Put32(file, 0);

    // Pixels: bottom row first, blue-green-red, each row padded with zeros.
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* row = &rgbTopDown[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            file.push_back(row[x * 3 + 2]);
            file.push_back(row[x * 3 + 1]);
            file.push_back(row[x * 3 + 0]);
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) file.push_back(0);
    }

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}
