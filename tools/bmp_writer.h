// A tiny writer for 24-bit Windows BMP files, for the picture generator.
#pragma once

#include <string>
#include <vector>

// Writes an RGB picture (width * height * 3 bytes, red first, top row first) as a bottom-up,
// uncompressed 24-bit BMP with the 14-byte file header and the 40-byte information header.
// Rows are padded to four bytes as the format requires. False when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height,
                const std::vector<unsigned char>& rgbTopDown);
