// Writes the icon generator's pictures: PNG files with alpha, and a Windows .ico holding several
// sizes. Both are byte for byte the same for the same pixels (no time stamps).
#pragma once

#include "icon_image.h"

#include <string>
#include <vector>

// The picture as an 8-bit RGBA PNG file. Empty when libpng fails.
std::vector<unsigned char> EncodePngRgba(const RgbaImage& image);

// Writes bytes to a file. False when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A .ico with one entry per picture, in the order given: sides below 256 as 32-bit DIBs (BGRA
// with an AND mask, what every Windows version reads), 256 as PNG (what Windows expects at that
// size). Each picture must be square, 1 to 256 pixels a side. False on a bad size or a write
// failure.
bool WriteIco(const std::string& path, const std::vector<RgbaImage>& images);
