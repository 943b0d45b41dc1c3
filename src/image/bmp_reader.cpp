// Reader for Windows BMP (DIB) pictures, delivering packed 24-bit RGB, bottom row first.
//
// Read: with or without the 14-byte file header; the 40-byte information header and the 12-byte
// OS/2 core header (others refused). 1, 2, 4 and 8-bit palettes (4-byte entries, 3-byte with the
// core header), 16-bit (5-5-5 or bitfields), 24-bit, 32-bit (8-8-8 or bitfields), RLE8 and RLE4.
// Top-down pictures (negative height) are read and flipped, except RLE ones, which cannot be
// top-down and are refused.
//
// The file is outside input, so every offset, size and count it gives is checked against the bytes
// actually present before it is used, in 64-bit arithmetic. Pictures are limited to kBmpMaxSide
// per side and kBmpMaxPixels in total. Reading the file itself is in bmp_reader_file.cpp.
//
// Every refusal records why (RecordFailure, common/failure_reason.h), in terms a person who made
// the file can act on.
#include "image/bmp_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/failure_reason.h"

namespace {

constexpr uint32_t kCompressionNone = 0;       // BI_RGB
constexpr uint32_t kCompressionRle8 = 1;       // BI_RLE8
constexpr uint32_t kCompressionRle4 = 2;       // BI_RLE4
constexpr uint32_t kCompressionBitfields = 3;  // BI_BITFIELDS

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr size_t kBitfieldMaskBytes = 12;

// One colour channel of a 16 or 32-bit pixel: the mask, where it starts and its largest value.
struct Channel {
    uint32_t mask;
    unsigned shift;
    uint32_t maxValue;
};

// What the headers say, after checking, about where the pixels are and how to read them.
struct BmpLayout {
    int32_t width;
    int32_t height;
    bool topDown;
    unsigned bitCount;
    uint32_t compression;
    const unsigned char* palette;  // blue, green, red[, reserved] per entry
    size_t paletteEntryBytes;
    uint32_t paletteCount;  // entries actually present and usable
    Channel channels[3];    // red, green, blue
    const unsigned char* bits;
    size_t bitsSize;
};

uint16_t ReadU16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A mask must be one run of set bits within the pixel; a zero mask gives a channel that is always
// 0.
bool MakeChannel(uint32_t mask, unsigned bitCount, Channel& channel)
{
    channel = Channel{mask, 0, 0};
    if (mask == 0) {
        return true;
    }
    if (bitCount < 32 && (mask >> bitCount) != 0) {
        return false;
    }
    while (((mask >> channel.shift) & 1u) == 0) {
        ++channel.shift;
    }
    uint64_t run = uint64_t(mask) >> channel.shift;
    if ((run & (run + 1)) != 0) {
        return false;
    }
    channel.maxValue = uint32_t(run);
    return true;
}

bool MakeChannels(const uint32_t masks[3], unsigned bitCount, Channel channels[3])
{
    if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2])) {
        return RecordFailure("colour masks 0x%X, 0x%X, 0x%X overlap", unsigned(masks[0]),
                             unsigned(masks[1]), unsigned(masks[2]));
    }
    static const char* const names[3] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) {
        if (!MakeChannel(masks[i], bitCount, channels[i])) {
            return RecordFailure("%s mask 0x%X is not one run of bits within %u-bit pixels",
                                 names[i], unsigned(masks[i]), bitCount);
        }
    }
    return true;
}

const char* CompressionName(uint32_t compression)
{
    switch (compression) {
    case kCompressionNone:
        return "no compression";
    case kCompressionRle8:
        return "RLE8 compression";
    case kCompressionRle4:
        return "RLE4 compression";
    case kCompressionBitfields:
        return "bitfields";
    case 4:
        return "embedded JPEG";
    case 5:
        return "embedded PNG";
    case 6:
        return "alpha bitfields";
    default:
        return nullptr;
    }
}

bool RefuseDepth(uint32_t compression, unsigned bitCount)
{
    const char* name = CompressionName(compression);
    if (compression > kCompressionBitfields) {
        if (name != nullptr)
            return RecordFailure("compression %u (%s) is not read", unsigned(compression), name);
        return RecordFailure("compression %u is not read", unsigned(compression));
    }
    return RecordFailure("%u bits per pixel with %s is not read", bitCount, name);
}

// Scales a channel of any width to 0..255, rounding, so that a full 5-bit 31 becomes 255.
unsigned char ChannelValue(uint32_t pixel, const Channel& channel)
{
    if (channel.mask == 0) {
        return 0;
    }
    uint64_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.maxValue == 255) {
        return (unsigned char)value;
    }
    return (unsigned char)((value * 255 + channel.maxValue / 2) / channel.maxValue);
}

bool ValidDepth(uint32_t compression, unsigned bitCount)
{
    switch (compression) {
    case kCompressionNone:
        return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
               bitCount == 24 || bitCount == 32;
    case kCompressionRle8:
        return bitCount == 8;
    case kCompressionRle4:
        return bitCount == 4;
    case kCompressionBitfields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}

bool IsRle(const BmpLayout& layout)
{
    return layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4;
}

uint64_t RowStride(const BmpLayout& layout)
{
    return (uint64_t(layout.width) * layout.bitCount + 31) / 32 * 4;
}

// Whether all rows of an uncompressed picture are present, checked before anything is allocated.
bool HasAllRows(const BmpLayout& layout)
{
    uint64_t rowBytes = (uint64_t(layout.width) * layout.bitCount + 7) / 8;
    // NOTE: the last row may lack its padding; some writers leave it off and nothing is lost.
    uint64_t needed = RowStride(layout) * uint64_t(layout.height - 1) + rowBytes;
    if (layout.bitsSize < needed) {
        return RecordFailure("pixel data cut short: %llu of %llu bytes",
                             (unsigned long long)layout.bitsSize, (unsigned long long)needed);
    }
    return true;
}

bool ParseHeaders(const unsigned char* data, size_t size, BmpLayout& layout)
{
    std::memset(&layout, 0, sizeof layout);
    bool hasFileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
    size_t infoStart = 0;
    uint32_t pixelOffset = 0;
    if (hasFileHeader) {
        if (size < kFileHeaderBytes) {
            return RecordFailure("file header cut short: %llu of 14 bytes",
                                 (unsigned long long)size);
        }
        pixelOffset = ReadU32(data + 10);
        infoStart = kFileHeaderBytes;
    }
    if (size - infoStart < 4) {
        return RecordFailure(size == 0 ? "empty file" : "no information header");
    }
    const unsigned char* header = data + infoStart;
    uint32_t headerBytes = ReadU32(header);
    if (headerBytes != kCoreHeaderBytes && headerBytes != kInfoHeaderBytes) {
        return RecordFailure("information header of %u bytes; only 40 and 12 are read",
                             unsigned(headerBytes));
    }
    if (size - infoStart < headerBytes) {
        return RecordFailure("information header cut short: %llu of %u bytes",
                             (unsigned long long)(size - infoStart), unsigned(headerBytes));
    }

    int64_t width;
    int64_t height;
    unsigned planes;
    uint32_t colorsUsed = 0;
    if (headerBytes == kCoreHeaderBytes) {
        width = ReadU16(header + 4);
        height = ReadU16(header + 6);
        planes = ReadU16(header + 8);
        layout.bitCount = ReadU16(header + 10);
        layout.compression = kCompressionNone;
        layout.paletteEntryBytes = 3;
    } else {
        width = int32_t(ReadU32(header + 4));
        height = int32_t(ReadU32(header + 8));
        planes = ReadU16(header + 12);
        layout.bitCount = ReadU16(header + 14);
        layout.compression = ReadU32(header + 16);
        colorsUsed = ReadU32(header + 32);
        layout.paletteEntryBytes = 4;
    }
    if (planes != 1) {
        return RecordFailure("%u colour planes; only 1 is read", planes);
    }
    if (!ValidDepth(layout.compression, layout.bitCount)) {
        return RefuseDepth(layout.compression, layout.bitCount);
    }

    layout.topDown = height < 0;
    if (layout.topDown) {
        if (layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4) {
            // RLE rows run bottom-up by definition
            return RecordFailure("top-down picture with RLE compression");
        }
        height = -height;
    }
    if (width <= 0 || height <= 0) {
        return RecordFailure("%lld x %lld pixels: both sides must be positive", (long long)width,
                             (long long)(layout.topDown ? -height : height));
    }
    if (width > kBmpMaxSide || height > kBmpMaxSide || width * height > kBmpMaxPixels) {
        return RecordFailure("%lld x %lld pixels: more than %d a side or %lld in all",
                             (long long)width, (long long)height, int(kBmpMaxSide),
                             (long long)kBmpMaxPixels);
    }
    layout.width = int32_t(width);
    layout.height = int32_t(height);

    size_t tableStart = infoStart + headerBytes;
    uint32_t masks[3];
    if (layout.compression == kCompressionBitfields) {
        if (size - tableStart < kBitfieldMaskBytes) {
            return RecordFailure("colour masks cut short");
        }
        for (int i = 0; i < 3; ++i) {
            masks[i] = ReadU32(data + tableStart + 4 * i);
        }
        tableStart += kBitfieldMaskBytes;
    } else if (layout.bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (layout.bitCount >= 16 && !MakeChannels(masks, layout.bitCount, layout.channels)) {
        return false;
    }

    // Colour table: palette pictures default to a full table; others may carry one we skip.
    uint64_t declaredColors = colorsUsed;
    if (layout.bitCount <= 8 && declaredColors == 0) {
        declaredColors = uint64_t(1) << layout.bitCount;
    }
    uint64_t tableBytes = declaredColors * layout.paletteEntryBytes;
    size_t pixelStart;
    if (hasFileHeader) {
        if (pixelOffset < tableStart || pixelOffset > size) {
            return RecordFailure("pixel data offset %u lies %s", unsigned(pixelOffset),
                                 pixelOffset > size ? "past the end of the file"
                                                    : "inside the headers");
        }
        pixelStart = pixelOffset;
        // A short table (the pixels start before its declared end) keeps the entries present.
        if (tableBytes > pixelStart - tableStart) {
            tableBytes = pixelStart - tableStart;
        }
    } else {
        if (tableBytes > size - tableStart) {
            return RecordFailure("colour table cut short");
        }
        pixelStart = tableStart + size_t(tableBytes);
    }
    if (layout.bitCount <= 8) {
        uint64_t count = tableBytes / layout.paletteEntryBytes;
        uint64_t indexable = uint64_t(1) << layout.bitCount;
        layout.paletteCount = uint32_t(count < indexable ? count : indexable);
        layout.palette = data + tableStart;
    }
    layout.bits = data + pixelStart;
    layout.bitsSize = size - pixelStart;
    return IsRle(layout) || HasAllRows(layout);
}

// Writes palette entry `index` as RGB; indices past the table come out black.
void PutIndexed(const BmpLayout& layout, uint32_t index, unsigned char* rgb)
{
    if (index >= layout.paletteCount) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const unsigned char* entry = layout.palette + size_t(index) * layout.paletteEntryBytes;
    rgb[0] = entry[2];
    rgb[1] = entry[1];
    rgb[2] = entry[0];
}

void DecodeUncompressed(const BmpLayout& layout, unsigned char* out)
{
    uint64_t stride = RowStride(layout);
    size_t width = size_t(layout.width);
    for (int32_t row = 0; row < layout.height; ++row) {
        int32_t sourceRow = layout.topDown ? layout.height - 1 - row : row;
        const unsigned char* src = layout.bits + size_t(sourceRow) * size_t(stride);
        unsigned char* dst = out + size_t(row) * width * 3;
        switch (layout.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            unsigned bits = layout.bitCount;
            unsigned valueMask = (1u << bits) - 1;
            for (size_t x = 0; x < width; ++x) {
                size_t bitPos = x * bits;
                unsigned shift = 8 - bits - unsigned(bitPos % 8);
                PutIndexed(layout, (src[bitPos / 8] >> shift) & valueMask, dst + 3 * x);
            }
            break;
        }
        case 24:
            for (size_t x = 0; x < width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
            break;
        case 16:
        case 32: {
            bool wide = layout.bitCount == 32;
            for (size_t x = 0; x < width; ++x) {
                uint32_t pixel = wide ? ReadU32(src + 4 * x) : ReadU16(src + 2 * x);
                for (int c = 0; c < 3; ++c) {
                    dst[3 * x + c] = ChannelValue(pixel, layout.channels[c]);
                }
            }
            break;
        }
        }
    }
}

// Places one RLE pixel at (x, y) and moves right. Pixels outside the picture are dropped: runs and
// deltas that run past a row or past the top draw nothing there.
void PutRlePixel(const BmpLayout& layout, unsigned char* out, int64_t& x, int64_t y, uint32_t index)
{
    if (x < layout.width && y < layout.height) {
        PutIndexed(layout, index, out + (size_t(y) * size_t(layout.width) + size_t(x)) * 3);
    }
    ++x;
}

// Pixels no run reaches stay black (0, 0, 0), whatever the palette says: `out` arrives zeroed.
// A stream that ends before the end-of-picture code, with rows still to come, is truncated.
bool DecodeRle(const BmpLayout& layout, unsigned char* out)
{
    bool rle4 = layout.compression == kCompressionRle4;
    const unsigned char* in = layout.bits;
    size_t size = layout.bitsSize;
    size_t pos = 0;
    int64_t x = 0;
    int64_t y = 0;
    while (y < layout.height) {
        if (size - pos < 2) {
            return RecordFailure("RLE data end before the picture is complete");
        }
        unsigned count = in[pos];
        unsigned code = in[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                uint32_t index = rle4 ? ((i % 2 == 0) ? code >> 4 : code & 0x0F) : code;
                PutRlePixel(layout, out, x, y, index);
            }
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of picture
            return true;
        } else if (code == 2) {  // delta: move right and up
            if (size - pos < 2) {
                return RecordFailure("RLE data end inside a delta");
            }
            x += in[pos];
            y += in[pos + 1];
            pos += 2;
        } else {  // absolute run of `code` pixels, padded to a 16-bit boundary
            size_t bytes = rle4 ? (code + 1) / 2 : code;
            if (size - pos < bytes) {
                return RecordFailure("RLE data end inside an absolute run");
            }
            for (unsigned i = 0; i < code; ++i) {
                uint32_t index =
                    rle4 ? ((i % 2 == 0) ? in[pos + i / 2] >> 4 : in[pos + i / 2] & 0x0F)
                         : in[pos + i];
                PutRlePixel(layout, out, x, y, index);
            }
            pos += bytes;
            if (bytes % 2 != 0 && pos < size) {
                ++pos;
            }
        }
    }
    return true;
}

}  // namespace

ImageRecord* DecodeBmp(const unsigned char* data, size_t size)
{
    if (data == nullptr) {
        RecordFailure("no data");
        return nullptr;
    }
    BmpLayout layout;
    if (!ParseHeaders(data, size, layout)) {
        return nullptr;
    }
    size_t bytes = size_t(layout.width) * size_t(layout.height) * 3;
    ImageRecord* image = static_cast<ImageRecord*>(std::malloc(sizeof(ImageRecord)));
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (image == nullptr || pixels == nullptr) {
        std::free(pixels);
        std::free(image);
        RecordFailure("out of memory for %d x %d pixels", int(layout.width), int(layout.height));
        return nullptr;
    }
    if (IsRle(layout)) {
        if (!DecodeRle(layout, pixels)) {
            std::free(pixels);
            std::free(image);
            return nullptr;
        }
    } else {
        DecodeUncompressed(layout, pixels);
    }
    image->width = layout.width;
    image->height = layout.height;
    image->pixels = pixels;
    ClearFailure();
    return image;
}
