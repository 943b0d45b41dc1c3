// libFuzzer target for the BMP reader: whatever the bytes, the reader refuses them or returns a
// picture of the size it states, within the limits, without reading or writing outside a buffer
// (AddressSanitizer) or overflowing or dividing by zero (UndefinedBehaviorSanitizer).
#include <cstdint>
#include <cstdlib>

#include "image/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageRecord* image = DecodeBmp(data, size);
    if (image == nullptr) {
        return 0;
    }
    int64_t pixelCount = int64_t(image->width) * image->height;
    if (image->width <= 0 || image->height <= 0 || image->width > kBmpMaxSide ||
        image->height > kBmpMaxSide || pixelCount > kBmpMaxPixels || image->pixels == nullptr) {
        std::abort();
    }
    // The first and last bytes: a buffer shorter than stated is caught here by ASan.
    volatile unsigned char sink = image->pixels[0];
    sink = image->pixels[pixelCount * 3 - 1];
    (void)sink;
    std::free(image->pixels);
    std::free(image);
    return 0;
}
