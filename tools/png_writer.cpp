/*
 * Checks the buffer, opens the target file and streams the pixels through libpng row by row, with
 * each failure path releasing what was acquired so far and returning false.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool WritePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbTopDown)
{
    // Guarantees that every row pointer taken below stays inside the buffer: a 2x2 picture must
    // hold exactly 12 bytes, and its row 1 starts at byte 6.
    if (width <= 0 || height <= 0 || rgbTopDown.size() != static_cast<size_t>(width) * height * 3)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null info covers both failed creations, since it also stays null when png is null.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    // libpng reports its errors by jumping back here; nothing with a destructor lives between
    // this point and the calls that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgbTopDown[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes stdio's buffer, so a full disk may only show up here.
    return std::fclose(f) == 0;
}
