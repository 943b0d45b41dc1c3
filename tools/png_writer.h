// Writes RGB pictures as PNG files (libpng).
#pragma once

#include <string>
#include <vector>

// rgbTopDown holds width * height * 3 bytes, top row first. False when the file cannot be written.
bool WritePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbTopDown);
