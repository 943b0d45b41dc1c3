// Owning handle and pixel comparison for the reader's pictures in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "image/bmp_reader.h"

// Releases a picture the way the program does: the pixels, then the record, with free().
struct ImageRecordFree {
    void operator()(ImageRecord* image) const
    {
        std::free(image->pixels);
        std::free(image);
    }
};
using ImagePtr = std::unique_ptr<ImageRecord, ImageRecordFree>;

// Compares every pixel with `expected` (0xRRGGBB, bottom row first), allowing `tolerance` per
// channel, and names the first few that differ.
inline ::testing::AssertionResult
PixelsMatch(const ImageRecord& image, const std::vector<uint32_t>& expected, int tolerance = 0)
{
    size_t count = size_t(image.width) * size_t(image.height);
    if (count != expected.size()) {
        return ::testing::AssertionFailure()
               << "picture has " << count << " pixels, expected " << expected.size();
    }
    std::ostringstream misses;
    size_t missCount = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* got = image.pixels + 3 * i;
        int want[3] = {int(expected[i] >> 16) & 255, int(expected[i] >> 8) & 255,
                       int(expected[i]) & 255};
        bool same = true;
        for (int c = 0; c < 3; ++c) {
            same = same && std::abs(got[c] - want[c]) <= tolerance;
        }
        if (!same && missCount++ < 8) {
            misses << "\n  (" << i % image.width << ", " << i / image.width << ") bottom-up: got "
                   << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " expected "
                   << want[0] << "," << want[1] << "," << want[2];
        }
    }
    if (missCount == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << missCount << " of " << count << " pixels differ:" << misses.str();
}
