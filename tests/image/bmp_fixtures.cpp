/*
 * Builds BMP files in memory, sound and damaged, each paired with the outcome the reader must
 * give. A picture starts as a BmpFields from a small builder, is altered field by field, and goes
 * to Decoded or Refused, which encode it as it stands at that moment. One BmpFields can thus yield
 * several cases in a row, each keeping the earlier changes, so the order of those lines matters.
 * Expected pixels come from the rows that were packed, or are written out where scaling or
 * run-length decoding is at stake. Case names must stay distinct across both lists, because the
 * dump tool makes file names of them.
 */
#include "bmp_fixtures.h"

#include <climits>
#include <utility>

namespace {

// A palette in which no entry is black, so that pixels the reader leaves black stand out.
std::vector<uint32_t> GradientPalette(int count)
{
    // An entry depends on its index alone, so a shorter palette is a prefix of a longer one. The
    // case lists rely on this when they look colours up in a 256-entry palette for files that hold
    // fewer.
    std::vector<uint32_t> palette;
    for (int i = 0; i < count; ++i) {
        uint32_t red = (i * 37 + 16) & 255;
        // Green reaches 0 only at entry 255, where red is 235 and blue 172, so that entry is not
        // black either.
        uint32_t green = (255 - i) & 255;
        uint32_t blue = (i * 91 + 7) & 255;
        palette.push_back((red << 16) | (green << 8) | blue);
    }
    return palette;
}

// Keeps the rows in the order given. For a bottom-up file that is bottom row first, the order
// BmpCase::expected uses.
std::vector<uint32_t> Flatten(const std::vector<std::vector<uint32_t>>& rows)
{
    std::vector<uint32_t> flat;
    for (const auto& row : rows) {
        flat.insert(flat.end(), row.begin(), row.end());
    }
    return flat;
}

// The colours of palette indices; indices at or past `count` are black.
std::vector<uint32_t> LookUp(const std::vector<uint32_t>& palette, size_t count,
                             const std::vector<std::vector<uint32_t>>& rows)
{
    std::vector<uint32_t> colours;
    for (uint32_t index : Flatten(rows)) {
        // The limit is count, not the palette's size: callers pass the full 256 entries with the
        // number the file really holds. A count above the palette's size would read past its end.
        colours.push_back(index < count ? palette[index] : 0);
    }
    return colours;
}

// Stores the height without its sign, since a negative one only marks top-down row order.
// INT32_MIN has no positive counterpart in 32 bits, so a case with that height must go through
// Refused. The caller must supply width times height expected pixels.
BmpCase Decoded(std::string name, const BmpFields& fields, std::vector<uint32_t> expected)
{
    int32_t height = fields.height < 0 ? -fields.height : fields.height;
    return BmpCase{std::move(name), EncodeBmp(fields),  false, fields.width,
                   height,          std::move(expected)};
}

// Size and pixels stay zero and empty, as a refused file has no picture to compare. The case
// records that the file is refused, not for which reason.
BmpCase Refused(std::string name, std::vector<uint8_t> file)
{
    return BmpCase{std::move(name), std::move(file), true, 0, 0, {}};
}

BmpCase Refused(std::string name, const BmpFields& fields)
{
    return Refused(std::move(name), EncodeBmp(fields));
}

const std::vector<std::vector<uint32_t>> kRgbRows = {
    {0xFF0000, 0x00FF00, 0x0000FF},
    {0x123456, 0xFFFFFF, 0x000000},
};

// The base most cases start from. A row is 9 colour bytes padded to 12, so the pixels take 24
// bytes; the resize calls further down count on these numbers.
BmpFields Rgb24()
{
    BmpFields fields;
    fields.width = 3;
    fields.height = 2;
    fields.bitCount = 24;
    fields.pixels = PackRows(3, 24, kRgbRows);
    return fields;
}

// Takes the height from the number of rows and gives the file a full table of 2^bitCount entries.
// Cases about short tables shrink the palette afterwards.
BmpFields Indexed(int bitCount, int width, const std::vector<std::vector<uint32_t>>& rows)
{
    BmpFields fields;
    fields.width = width;
    fields.height = int32_t(rows.size());
    fields.bitCount = uint16_t(bitCount);
    fields.palette = GradientPalette(1 << bitCount);
    fields.pixels = PackRows(width, bitCount, rows);
    return fields;
}

// The size is passed in because the stream may disagree with it, which several cases need. A
// negative height asks for a top-down file. The stream is stored exactly as given, so pad bytes
// and end codes are up to the caller.
BmpFields Rle(int bitCount, int width, int height, std::vector<uint8_t> stream)
{
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitCount = uint16_t(bitCount);
    fields.compression = bitCount == 8 ? 1 : 2;
    fields.palette = GradientPalette(1 << bitCount);
    fields.pixels = std::move(stream);
    return fields;
}

// Masks go in red, green, blue order. There must be at least one row, since the width is read from
// the first.
BmpFields Bitfields(int bitCount, std::vector<uint32_t> masks,
                    const std::vector<std::vector<uint32_t>>& rows)
{
    BmpFields fields;
    fields.width = int32_t(rows[0].size());
    fields.height = int32_t(rows.size());
    fields.bitCount = uint16_t(bitCount);
    fields.compression = 3;
    fields.masks = std::move(masks);
    fields.pixels = PackRows(fields.width, bitCount, rows);
    return fields;
}

}  // namespace

std::vector<BmpCase> FormatCases()
{
    std::vector<BmpCase> cases;
    const std::vector<uint32_t> rgb = Flatten(kRgbRows);
    const std::vector<uint32_t> palette = GradientPalette(256);

    cases.push_back(Decoded("rgb24", Rgb24(), rgb));
    {
        BmpFields f = Rgb24();
        f.fileHeader = false;
        cases.push_back(Decoded("rgb24_no_file_header", f, rgb));
        // The file header is still off here and comes back two lines below, so the three cases
        // cover each header size without it and the short one with it.
        f.headerBytes = 12;
        cases.push_back(Decoded("rgb24_core_header_no_file_header", f, rgb));
        f.fileHeader = true;
        cases.push_back(Decoded("rgb24_core_header", f, rgb));
    }
    {
        BmpFields f = Rgb24();
        f.height = -2;
        // The rows are swapped along with the negative height, so the top row comes first in the
        // file and the expected picture stays the same.
        f.pixels = PackRows(3, 24, {kRgbRows[1], kRgbRows[0]});
        cases.push_back(Decoded("rgb24_top_down", f, rgb));
    }
    {
        BmpFields f = Rgb24();
        // One full row of 12 bytes, then the 9 colour bytes of the last row without its 3 pad
        // bytes. One byte less is refused, see pixels_one_byte_short.
        f.pixels.resize(12 + 9);
        cases.push_back(Decoded("rgb24_last_row_unpadded", f, rgb));
    }
    {
        BmpFields f = Rgb24();
        f.fileHeader = false;
        // With no file header there is no pixel offset, so the reader must step over these two
        // entries, which a 24-bit picture does not use, to find the pixels.
        f.colorsUsed = 2;
        f.palette = {0xABCDEF, 0x010203};
        cases.push_back(Decoded("rgb24_colour_table_skipped", f, rgb));
    }
    {
        BmpFields f = Rgb24();
        f.gap = 6;
        cases.push_back(Decoded("rgb24_gap_before_pixels", f, rgb));
    }

    // Ten pixels do not fill whole bytes: the first row packs to 0xB2 0xC0, with six bits of the
    // second byte unused. The widths of the 2-bit and 4-bit pictures below leave part of a byte
    // over in the same way.
    const std::vector<std::vector<uint32_t>> rows1 = {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1},
                                                      {0, 1, 0, 0, 1, 1, 0, 1, 0, 0}};
    cases.push_back(Decoded("pal1", Indexed(1, 10, rows1), LookUp(palette, 2, rows1)));
    {
        BmpFields f = Indexed(1, 10, rows1);
        f.headerBytes = 12;
        cases.push_back(Decoded("pal1_core_header", f, LookUp(palette, 2, rows1)));
    }
    const std::vector<std::vector<uint32_t>> rows2 = {{0, 1, 2, 3, 1}, {3, 2, 1, 0, 2}};
    cases.push_back(Decoded("pal2", Indexed(2, 5, rows2), LookUp(palette, 4, rows2)));
    const std::vector<std::vector<uint32_t>> rows4 = {{1, 15, 7}, {0, 9, 14}};
    cases.push_back(Decoded("pal4", Indexed(4, 3, rows4), LookUp(palette, 16, rows4)));
    const std::vector<std::vector<uint32_t>> rows8 = {{0, 128, 255}, {17, 34, 51}};
    cases.push_back(Decoded("pal8", Indexed(8, 3, rows8), LookUp(palette, 256, rows8)));
    {
        BmpFields f = Indexed(8, 3, rows8);
        f.headerBytes = 12;
        cases.push_back(Decoded("pal8_core_header", f, LookUp(palette, 256, rows8)));
        f.fileHeader = false;
        cases.push_back(Decoded("pal8_core_header_no_file_header", f, LookUp(palette, 256, rows8)));
    }
    {
        const std::vector<std::vector<uint32_t>> rows = {{0, 2, 3}, {255, 1, 0}};
        BmpFields f = Indexed(8, 3, rows);
        // Index 3 is the first one past the table and 255 the last possible, so both ends of the
        // bad range must come out black.
        f.colorsUsed = 3;
        f.palette.resize(3);
        cases.push_back(Decoded("pal8_index_past_colour_table", f, LookUp(palette, 3, rows)));
        f.fileHeader = false;
        cases.push_back(
            Decoded("pal8_index_past_colour_table_no_file_header", f, LookUp(palette, 3, rows)));
    }
    {
        // The table claims 256 entries (colorsUsed 0) but the pixels start after two.
        const std::vector<std::vector<uint32_t>> rows = {{0, 1, 2}, {200, 1, 0}};
        BmpFields f = Indexed(8, 3, rows);
        f.palette.resize(2);
        cases.push_back(Decoded("pal8_table_cut_by_pixel_offset", f, LookUp(palette, 2, rows)));
    }

    {
        BmpFields f;
        f.width = 3;
        f.height = 2;
        f.bitCount = 16;
        // Five bits scale to eight with rounding: 16 * 255 / 31 is 131.6, giving 0x84, 1 gives
        // 0x08 and 30 gives 0xF7. The 0x8000 pixel has only the unused top bit set and must be
        // black.
        f.pixels = PackRows(
            3, 16, {{0x7FFF, 0x7C00, (16 << 10) | (1 << 5) | 30}, {0x8000, 0x03E0, 0x001F}});
        cases.push_back(
            Decoded("rgb16_555", f, {0xFFFFFF, 0xFF0000, 0x8408F7, 0x000000, 0x00FF00, 0x0000FF}));
    }
    {
        // Green has six bits here: 32 * 255 / 63 is 129.5, giving 0x82, while red 1 of 31 gives
        // 0x08.
        const std::vector<std::vector<uint32_t>> rows = {{0xFFFF, 0x07E0, (1 << 11) | (32 << 5)},
                                                         {0xF800, 0x001F, 0}};
        const std::vector<uint32_t> expected = {0xFFFFFF, 0x00FF00, 0x088200,
                                                0xFF0000, 0x0000FF, 0};
        BmpFields f = Bitfields(16, {0xF800, 0x07E0, 0x001F}, rows);
        cases.push_back(Decoded("rgb16_565", f, expected));
        // A table after the masks must not be taken for pixels. In the last case of this block
        // only colorsUsed tells how much to skip.
        f.palette = {0x111111, 0x222222, 0x333333};
        f.colorsUsed = 3;
        cases.push_back(Decoded("rgb16_565_with_palette", f, expected));
        f.fileHeader = false;
        cases.push_back(Decoded("rgb16_565_with_palette_no_file_header", f, expected));
    }
    // A channel whose mask is zero reads as 0: 0x80FF gives red 0x80, green 0xFF and no blue.
    cases.push_back(Decoded("rgb16_zero_blue_mask",
                            Bitfields(16, {0xFF00, 0x00FF, 0}, {{0x80FF, 0xFFFF, 0}}),
                            {0x80FF00, 0xFFFF00, 0}));
    {
        BmpFields f;
        f.width = 3;
        f.height = 1;
        f.bitCount = 32;
        // The top byte is not part of the colour, so 0xAB must vanish.
        f.pixels = PackRows(3, 32, {{0xAB123456, 0x00FF0000, 0xFFFFFFFF}});
        cases.push_back(Decoded("rgb32", f, {0x123456, 0xFF0000, 0xFFFFFF}));
    }
    cases.push_back(Decoded("rgb32_bitfields_red_low",
                            Bitfields(32, {0xFF, 0xFF00, 0xFF0000}, {{0x00563412, 0x000000FF}}),
                            {0x123456, 0xFF0000}));
    // Ten bits scale down with rounding: 512 * 255 / 1023 is 127.6, giving 0x80 where cutting off
    // would give 0x7F.
    cases.push_back(Decoded(
        "rgb32_bitfields_10_bit",
        Bitfields(32, {0x3FF00000, 0x000FFC00, 0x3FF}, {{(1023u << 20) | (512 << 10) | 1, 0}}),
        {0xFF8000, 0}));

    {
        const uint32_t k = 0;  // pixels no run reaches
        auto p = [&](int i) { return palette[i]; };
        cases.push_back(
            Decoded("rle8_runs_absolute_delta",
                    Rle(8, 4, 3, {3, 5, 0, 0,                    // run of 3, end of line
                                  0, 3, 1, 2, 3, 0, 1, 4, 0, 0,  // absolute 3 (padded), run of 1
                                  0, 2, 2, 0, 2, 7, 0, 1}),      // delta right 2, run of 2, end
                    {p(5), p(5), p(5), k, p(1), p(2), p(3), p(4), k, k, p(7), p(7)}));
        // A delta moves from the current position: after one pixel the column is 1, so right 1 and
        // up 2 lands on column 2 of the third row, the last pixel.
        cases.push_back(Decoded("rle8_delta_up", Rle(8, 3, 3, {1, 9, 0, 2, 1, 2, 1, 8, 0, 1}),
                                {p(9), k, k, k, k, k, k, k, p(8)}));
        // Ending the last row completes the picture, so the missing end code is accepted. Compare
        // rle8_no_end_code, which stops within the first row.
        cases.push_back(Decoded("rle8_rows_ended_without_end_code",
                                Rle(8, 2, 2, {2, 1, 0, 0, 2, 2, 0, 0}), {p(1), p(1), p(2), p(2)}));
        auto q = [&](int i) { return palette[i]; };  // the RLE4 pictures use the first 16 entries
        // A run alternates the two nibbles of its byte: 5, 0x12 gives 1 2 1 2 1. The five absolute
        // pixels take three bytes, with the last nibble unused, plus a pad byte to reach an even
        // count.
        cases.push_back(Decoded("rle4_runs_absolute",
                                Rle(4, 5, 2, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1}),
                                {q(1), q(2), q(1), q(2), q(1), q(3), q(4), q(5), q(6), q(7)}));
        cases.push_back(Decoded("rle4_absolute_unpadded", Rle(4, 4, 1, {0, 4, 0xAB, 0xCD, 0, 1}),
                                {q(10), q(11), q(12), q(13)}));
    }
    return cases;
}

std::vector<BmpCase> HostileCases()
{
    std::vector<BmpCase> cases;
    const std::vector<uint32_t> rgb = Flatten(kRgbRows);
    const std::vector<uint32_t> palette = GradientPalette(256);
    const std::vector<uint8_t> good = EncodeBmp(Rgb24());

    // Naming the vector type selects the overload that takes raw bytes; bare braces could stand
    // for a BmpFields as well.
    cases.push_back(Refused("empty", std::vector<uint8_t>{}));
    cases.push_back(Refused("signature_only", std::vector<uint8_t>{'B', 'M'}));
    cases.push_back(
        Refused("file_header_only", std::vector<uint8_t>(good.begin(), good.begin() + 14)));
    // Cuts the 40-byte information header in half.
    cases.push_back(
        Refused("info_header_cut", std::vector<uint8_t>(good.begin(), good.begin() + 14 + 20)));
    {
        BmpFields f = Rgb24();
        f.headerBytes = 12;
        std::vector<uint8_t> file = EncodeBmp(f);
        file.resize(14 + 8);
        cases.push_back(Refused("core_header_cut", file));
    }
    // Only 12 and 40 are header sizes the reader takes; the rest must be refused even though the
    // picture itself is sound.
    for (uint32_t headerBytes : {0u, 16u, 52u, 56u, 64u, 108u, 124u, 0xFFFFFFFFu}) {
        BmpFields f = Rgb24();
        f.headerBytes = headerBytes;
        cases.push_back(Refused("header_size_" + std::to_string(headerBytes), f));
    }

    struct Size {
        const char* name;
        int32_t width;
        int32_t height;
        uint16_t bitCount;
    };
    // The over-limit sides are one past the 16384 that widest_row_accepted allows. In
    // pixels_over_limit both sides are allowed but their product, 67,117,056, is not. At 65536 by
    // 65536 with 4 bytes a pixel the size is 2^34, which wraps to 0 in 32 bits and would look
    // harmless.
    for (const Size& s :
         {Size{"width_0", 0, 2, 24}, Size{"height_0", 3, 0, 24}, Size{"width_negative", -3, 2, 24},
          Size{"height_most_negative", 3, INT32_MIN, 24}, Size{"width_over_limit", 16385, 1, 8},
          Size{"height_over_limit", 1, 16385, 8}, Size{"pixels_over_limit", 8192, 8193, 8},
          Size{"byte_count_over_32_bits", INT32_MAX, INT32_MAX, 32},
          Size{"byte_count_over_32_bits_top_down", 65536, -65536, 32}}) {
        BmpFields f = Rgb24();
        f.width = s.width;
        f.height = s.height;
        f.bitCount = s.bitCount;
        cases.push_back(Refused(s.name, f));
    }
    {
        BmpFields f = Rgb24();
        f.headerBytes = 12;
        f.width = 0;
        cases.push_back(Refused("core_header_width_0", f));
    }
    {
        // The accepted neighbour of width_over_limit, so that a limit set one too low shows up as
        // well.
        const std::vector<std::vector<uint32_t>> row = {std::vector<uint32_t>(16384, 1)};
        cases.push_back(
            Decoded("widest_row_accepted", Indexed(8, 16384, row), LookUp(palette, 256, row)));
    }

    {
        BmpFields f = Rgb24();
        // The last row lacks its ninth colour byte, not just padding.
        f.pixels.resize(12 + 8);
        cases.push_back(Refused("pixels_one_byte_short", f));
        f.pixels.clear();
        cases.push_back(Refused("no_pixels", f));
    }
    // The headers end at 54, so 53 is one byte too early, and size + 1 lies just past the end of
    // the file. The casts give the list one type that holds 0xFFFFFFFF as a positive number.
    for (int64_t offset :
         {int64_t(0), int64_t(30), int64_t(53), int64_t(good.size() + 1), int64_t(0xFFFFFFFF)}) {
        BmpFields f = Rgb24();
        f.pixelOffset = offset;
        cases.push_back(Refused("pixel_offset_" + std::to_string(offset), f));
    }
    {
        BmpFields f = Bitfields(16, {0xF800, 0x07E0, 0x001F}, {{0xFFFF}});
        // Points just behind the first of the three 4-byte masks, which end at 66.
        f.pixelOffset = 14 + 40 + 4;
        cases.push_back(Refused("pixel_offset_inside_masks", f));
    }
    {
        const std::vector<std::vector<uint32_t>> rows = {{0, 3, 4}, {255, 2, 1}};
        BmpFields f = Indexed(8, 3, rows);
        f.palette.resize(4);
        // With a file header the pixel offset bounds the table at four entries, so the false count
        // does no harm and indices 4 and 255 are black. Without one the count alone places the
        // pixels, far past the end of the file.
        f.colorsUsed = 0xFFFFFFFF;
        cases.push_back(Decoded("huge_colour_count_pal8", f, LookUp(palette, 4, rows)));
        f.fileHeader = false;
        cases.push_back(Refused("huge_colour_count_pal8_no_file_header", f));
        // A byte count kept in 32 bits would wrap to 0 and place the pixels right behind the
        // header.
        f.colorsUsed = 0x40000000;  // 4 bytes each: exactly 2^32 bytes
        cases.push_back(Refused("colour_table_bytes_wrap_32_bits", f));
        BmpFields g = Rgb24();
        // A 24-bit picture needs no table, yet the count still decides where the pixels start once
        // the file header is gone.
        g.colorsUsed = 0xFFFFFFFF;
        cases.push_back(Decoded("huge_colour_count_rgb24", g, rgb));
        g.fileHeader = false;
        cases.push_back(Refused("huge_colour_count_rgb24_no_file_header", g));
    }

    for (uint16_t planes : {0, 2}) {
        BmpFields f = Rgb24();
        f.planes = planes;
        cases.push_back(Refused("planes_" + std::to_string(planes), f));
    }
    struct Depth {
        const char* name;
        uint16_t bitCount;
        uint32_t compression;
    };
    // Run-length codes belong to one depth each, 1 to 8 bits and 2 to 4 bits, so the swapped pairs
    // must fail although each value is valid by itself.
    for (const Depth& d :
         {Depth{"jpeg", 24, 4}, Depth{"png", 24, 5}, Depth{"alpha_bitfields", 32, 6},
          Depth{"compression_max", 24, 0xFFFFFFFF}, Depth{"rle8_at_4_bits", 4, 1},
          Depth{"rle4_at_8_bits", 8, 2}, Depth{"rle8_at_24_bits", 24, 1},
          Depth{"bitfields_at_24_bits", 24, 3}, Depth{"bitfields_at_8_bits", 8, 3},
          Depth{"bit_count_0", 0, 0}, Depth{"bit_count_3", 3, 0}, Depth{"bit_count_48", 48, 0},
          Depth{"bit_count_64", 64, 0}, Depth{"bit_count_max", 0xFFFF, 0}}) {
        BmpFields f = Rgb24();
        f.bitCount = d.bitCount;
        f.compression = d.compression;
        // Gives the bitfield cases proper masks, so that the depth is what is wrong with them and
        // not a missing mask.
        if (d.compression == 3) {
            f.masks = {0xFF0000, 0xFF00, 0xFF};
        }
        cases.push_back(Refused(d.name, f));
    }

    // Red and green share bit 11, 0x0800.
    cases.push_back(Refused("masks_overlap", Bitfields(16, {0xF800, 0x0FE0, 0x001F}, {{0xFFFF}})));
    // Red has bit 0 apart from its other bits. Blue leaves that bit out, so the masks do not
    // overlap and the hole is the only fault.
    cases.push_back(
        Refused("mask_with_a_hole", Bitfields(16, {0x7C01, 0x03E0, 0x001E}, {{0xFFFF}})));
    cases.push_back(
        Refused("mask_past_16_bits", Bitfields(16, {0x1F0000, 0x03E0, 0x001F}, {{0xFFFF}})));
    {
        // The file ends after two of the three masks.
        BmpFields f = Bitfields(16, {0x7C00, 0x03E0}, {{0xFFFF}});
        // Otherwise the single padded row, 4 bytes long, would be read as the third mask.
        f.pixels.clear();
        cases.push_back(Refused("masks_cut", f));
        f.fileHeader = false;
        cases.push_back(Refused("masks_cut_no_file_header", f));
    }
    // Without any channel the picture is still valid and black; scaling must not divide by a zero
    // maximum.
    cases.push_back(
        Decoded("masks_all_zero", Bitfields(32, {0, 0, 0}, {{0xFFFFFFFF, 0x12345678}}), {0, 0}));
    // Scaling needs more than 32 bits here: 0x80000000 * 255 overflows them, and the rounded
    // result is 0x80.
    cases.push_back(Decoded("mask_full_32_bits",
                            Bitfields(32, {0xFFFFFFFF, 0, 0}, {{0xFFFFFFFF, 0x80000000}}),
                            {0xFF0000, 0x800000}));

    {
        const uint32_t k = 0;
        auto p = [&](int i) { return palette[i]; };
        // Pixels beyond the row are dropped, not carried into the next one: two of the five are
        // kept, and the 4 starts the second row.
        cases.push_back(Decoded("rle8_run_past_row_end", Rle(8, 2, 2, {5, 3, 0, 0, 1, 4, 0, 1}),
                                {p(3), p(3), p(4), k}));
        // All four index bytes must be consumed though two are kept, or the 3, 4 would be read as
        // a run.
        cases.push_back(Decoded("rle8_absolute_past_row_end",
                                Rle(8, 2, 1, {0, 4, 1, 2, 3, 4, 0, 1}), {p(1), p(2)}));
        cases.push_back(Decoded("rle8_delta_past_picture",
                                Rle(8, 2, 2, {0, 2, 255, 255, 1, 5, 0, 1}), {k, k, k, k}));
        // End of line brings the column back to 0 even from far outside, so the 2 lands at the
        // start of the second row.
        cases.push_back(Decoded("rle8_far_right_then_next_line",
                                Rle(8, 2, 2, {0, 2, 255, 0, 1, 1, 0, 0, 1, 2, 0, 1}),
                                {k, k, p(2), k}));
        // Once the lines run past the top, further codes draw nothing, and no end code is needed.
        cases.push_back(
            Decoded("rle8_lines_past_top", Rle(8, 2, 1, {2, 6, 0, 0, 0, 0, 3, 6}), {p(6), p(6)}));
        cases.push_back(
            Decoded("rle4_run_past_row_end", Rle(4, 3, 1, {7, 0x12, 0, 1}), {p(1), p(2), p(1)}));
        {
            // The bound on palette indices holds for run-length data too: 200 is past the two
            // entries, so the run is black.
            BmpFields f = Rle(8, 2, 1, {2, 200, 0, 1});
            f.palette.resize(2);
            f.colorsUsed = 2;
            cases.push_back(Decoded("rle8_index_past_colour_table", f, {k, k}));
        }
        cases.push_back(Refused("rle8_no_end_code", Rle(8, 2, 2, {2, 1})));
        cases.push_back(Refused("rle8_absolute_cut", Rle(8, 4, 1, {0, 5, 1, 2})));
        // Seven 4-bit pixels need four bytes, and two are present.
        cases.push_back(Refused("rle4_absolute_cut", Rle(4, 8, 1, {0, 7, 0x12, 0x34})));
        cases.push_back(Refused("rle8_delta_cut", Rle(8, 2, 2, {0, 2, 1})));
        cases.push_back(Refused("rle8_empty_stream", Rle(8, 2, 2, {})));
        // The stream itself is well formed; the negative height is what makes it refused, as
        // run-length files must be bottom-up.
        cases.push_back(Refused("rle8_top_down", Rle(8, 2, -2, {2, 1, 0, 0, 2, 2, 0, 1})));
        cases.push_back(Refused("rle4_top_down", Rle(4, 2, -1, {2, 0x11, 0, 1})));
    }
    return cases;
}
