/*
 * Encodes straight-alpha RGBA pictures as PNG bytes in memory and packs several pictures into one
 * .ico. WriteIco encodes every picture first, because each directory entry must state its image's
 * size and position, then joins header, entries and images in one buffer for WriteFileBytes. The
 * output file is opened only after that, so a rejected picture leaves an existing icon untouched.
 * An empty byte vector is how the encoders report failure. Multi-byte numbers go out low byte
 * first, whatever the host's byte order.
 */
#include "icon_files.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the vector that EncodePngRgba handed to png_set_write_fn; libpng calls
    // this repeatedly, a piece at a time.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed instead of null because libpng would otherwise fall back to its own flush, which takes
// the io pointer for a FILE.
void FlushNothing(png_structp) {}

void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xff));
}

// An icon image in the DIB form: the 40-byte information header with twice the height (colour
// rows, then the AND mask rows), bottom-up BGRA rows, and the 1-bit mask (1 = transparent),
// each mask row padded to four bytes.
std::vector<unsigned char> EncodeIconDib(const RgbaImage& image)
{
    const int w = image.width, h = image.height;
    // One bit a pixel, rounded up to whole 32-bit words: 48 pixels give (48 + 31) / 32 = 2 words,
    // so 8 bytes of which 6 carry mask bits.
    const uint32_t maskRowBytes = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
    const uint32_t colourBytes = static_cast<uint32_t>(w) * h * 4;
    std::vector<unsigned char> out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(2 * h));
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);   // BI_RGB
    Put32(out, colourBytes + maskRowBytes * h);
    // Resolution in both directions, colours used and colours important, all left at zero.
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &image.pixels[(static_cast<size_t>(y) * w + x) * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<unsigned char> row(maskRowBytes, 0);
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in row[1]. Only alpha 0 is
            // masked out; partly transparent pixels count as visible here and keep their alpha in
            // the colour rows.
            if (image.pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0)
                row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<unsigned char> EncodePngRgba(const RgbaImage& image)
{
    std::vector<unsigned char> out;
    // The row pointers below are computed from width and height, so the buffer has to match them
    // exactly.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Also covers a failed write struct, since info stays null then.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // libpng reports its errors by jumping back here; out is declared before the jump point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Drops the bytes appended before the error, so that callers testing for empty see the
        // failure.
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(
            png, const_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * image.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so that it runs even after a short write; it also flushes, so a full
    // disk may show up only here.
    return std::fclose(f) == 0 && written;
}

bool WriteIco(const std::string& path, const std::vector<RgbaImage>& images)
{
    std::vector<std::vector<unsigned char>> encoded;
    for (const RgbaImage& image : images) {
        if (image.width != image.height || image.width < 1 || image.width > 256) return false;
        encoded.push_back(image.width == 256 ? EncodePngRgba(image) : EncodeIconDib(image));
        if (encoded.back().empty()) return false;
    }
    // The directory: a 6-byte header, then one 16-byte entry per image; the images follow.
    std::vector<unsigned char> out;
    Put16(out, 0);
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<unsigned>(images.size()));
    // Offsets count from the start of the file: with four images the first begins at 6 + 16 * 4 =
    // 70, and each later one where the previous ends. The images must therefore be appended in
    // directory order.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].width;
        out.push_back(static_cast<unsigned char>(side == 256 ? 0 : side));  // 0 means 256
        out.push_back(static_cast<unsigned char>(side == 256 ? 0 : side));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<uint32_t>(encoded[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(encoded[i].size());
    }
    for (const std::vector<unsigned char>& bytes : encoded)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return WriteFileBytes(path, out);
}
