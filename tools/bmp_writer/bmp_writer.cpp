/*
 * Builds BMP images in memory and saves 24-bit pictures to disk. EncodeBmp lays out headers,
 * masks, palette, gap and pixels in that order, and takes pixel bytes that are already packed.
 * PackRows makes such bytes from rows given in file order. WriteBmp24 chains the two: it puts the
 * bottom row first, packs the rows, encodes them and writes the result in one go.
 */
#include "bmp_writer.h"

#include <cstdio>

namespace {

// BMP stores every field little-endian, whatever the host.
void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const BmpFields& fields)
{
    std::vector<uint8_t> info;
    bool core = fields.headerBytes == 12;
    if (core) {
        PutU32(info, 12);
        PutU16(info, uint32_t(fields.width) & 0xFFFF);
        PutU16(info, uint32_t(fields.height) & 0xFFFF);
        PutU16(info, fields.planes);
        PutU16(info, fields.bitCount);
    } else {
        PutU32(info, fields.headerBytes);
        PutU32(info, uint32_t(fields.width));
        PutU32(info, uint32_t(fields.height));
        PutU16(info, fields.planes);
        PutU16(info, fields.bitCount);
        PutU32(info, fields.compression);
        PutU32(info, uint32_t(fields.pixels.size()));
        PutU32(info, 2835);  // 72 dpi, in pixels per metre
        PutU32(info, 2835);
        PutU32(info, fields.colorsUsed);
        PutU32(info, 0);
        // The fields above fill 40 bytes, so a larger header, say 124, gains 84 zero bytes here;
        // sizes outside 41 to 256 add nothing, though the size field still holds the caller's
        // number.
        if (fields.headerBytes > info.size() && fields.headerBytes <= 256) {
            info.resize(fields.headerBytes, 0);
        }
    }
    for (uint32_t mask : fields.masks) {
        PutU32(info, mask);
    }
    for (uint32_t colour : fields.palette) {
        info.push_back(uint8_t(colour));
        info.push_back(uint8_t(colour >> 8));
        info.push_back(uint8_t(colour >> 16));
        // Palette entries take three bytes after the 12-byte header, and four after the longer
        // ones.
        if (!core) {
            info.push_back(0);
        }
    }
    info.resize(info.size() + fields.gap, 0);

    std::vector<uint8_t> file;
    if (fields.fileHeader) {
        // The 14 bytes are the file header written below; info already includes masks, palette and
        // gap, so the sum is where the pixels start.
        size_t offset = 14 + info.size();
        file.push_back('B');
        file.push_back('M');
        PutU32(file, uint32_t(offset + fields.pixels.size()));
        PutU32(file, 0);
        // A negative pixelOffset means the computed offset; any other value is stored as given.
        PutU32(file, fields.pixelOffset < 0 ? uint32_t(offset) : uint32_t(fields.pixelOffset));
    }
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), fields.pixels.begin(), fields.pixels.end());
    return file;
}

std::vector<uint8_t> PackRows(int width, int bitCount,
                              const std::vector<std::vector<uint32_t>>& rows)
{
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
        std::vector<uint8_t> bytes;
        if (bitCount <= 8) {
            bytes.assign((size_t(width) * bitCount + 7) / 8, 0);
            for (int x = 0; x < width; ++x) {
                size_t bit = size_t(x) * bitCount;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. Values must fit in bitCount bits, or they spill into the pixel before.
                bytes[bit / 8] |= uint8_t(row[x] << (8 - bitCount - bit % 8));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                uint32_t value = row[x];
                if (bitCount == 16) {
                    PutU16(bytes, value);
                } else if (bitCount == 24) {
                    bytes.push_back(uint8_t(value));
                    bytes.push_back(uint8_t(value >> 8));
                    bytes.push_back(uint8_t(value >> 16));
                } else {
                    PutU32(bytes, value);
                }
            }
        }
        // Rounds the row up to a multiple of four bytes: five 24-bit pixels make 15 bytes, padded
        // to 16.
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

bool WriteBmp24(const std::string& path, int width, int height,
                const std::vector<unsigned char>& rgb, RowOrder order)
{
    if (width <= 0 || height <= 0) return false;
    if (rgb.size() != size_t(width) * height * 3) return false;

    // The file stores the bottom row first, each pixel as blue-green-red.
    std::vector<std::vector<uint32_t>> rows(height);
    for (int y = 0; y < height; ++y) {
        // PackRows keeps the order it is given, so a top-first picture is flipped here: with
        // height 3, y = 0 reads row 2.
        int source = order == RowOrder::BottomRowFirst ? y : height - 1 - y;
        const unsigned char* p = &rgb[size_t(source) * width * 3];
        rows[y].resize(width);
        for (int x = 0; x < width; ++x, p += 3)
            rows[y][x] = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
    }
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.pixels = PackRows(width, 24, rows);
    const std::vector<uint8_t> file = EncodeBmp(fields);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Buffered bytes may reach the disk only at closing, so a failed close also counts as a failed
    // write.
    const bool closed = std::fclose(out) == 0;
    return written && closed;
}
