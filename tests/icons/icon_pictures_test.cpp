// The icon generator's pixel steps on small hand-made pictures, and the .ico it writes read back.
#include "icon_files.h"
#include "icon_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const unsigned char* Pixel(const RgbaImage& image, int x, int y)
{
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

RgbaImage Blank(int width, int height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return image;
}

void Paint(RgbaImage& image, int x, int y, unsigned char r, unsigned char g, unsigned char b,
           unsigned char a)
{
    unsigned char* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

uint32_t Read32(const std::vector<unsigned char>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

unsigned Read16(const std::vector<unsigned char>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

}  // namespace

// A frame with a big shape, a small separate one (a light marker) and a hole in the big one:
// only the big shape stays, with its colours; the ground, the hole and the marker turn transparent.
TEST(IconImage, CutOutKeepsOnlyTheLargestShape)
{
    const char* rows[] = {
        "..........", ".#####....", ".#...#..#.", ".#####..#.", "..........",
    };
    const int w = 10, h = 5;
    std::vector<unsigned char> rgb(w * h * 3);
    std::vector<float> depth(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            depth[i] = rows[y][x] == '#' ? 0.5f : 1.0f;
            rgb[i * 3 + 0] = static_cast<unsigned char>(x * 10);
            rgb[i * 3 + 1] = static_cast<unsigned char>(y * 10);
            rgb[i * 3 + 2] = 7;
        }
    }
    const RgbaImage cut = CutOutLargestShape(w, h, rgb, depth);
    ASSERT_EQ(cut.width, w);
    ASSERT_EQ(cut.height, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool kept = rows[y][x] == '#' && x < 7;
            const unsigned char* p = Pixel(cut, x, y);
            EXPECT_EQ(p[3], kept ? 255 : 0) << "at " << x << "," << y;
            if (kept) {
                EXPECT_EQ(p[0], x * 10);
                EXPECT_EQ(p[1], y * 10);
                EXPECT_EQ(p[2], 7);
            }
        }
    }
}

TEST(IconImage, TouchesEdgeSeesEveryBorder)
{
    struct Case {
        int x, y;
        bool touches;
    } cases[] = {{0, 3, true}, {6, 3, true},  {3, 0, true},
                 {3, 4, true}, {1, 1, false}, {5, 3, false}};
    for (const Case& c : cases) {
        RgbaImage image = Blank(7, 5);
        Paint(image, c.x, c.y, 1, 2, 3, 255);
        EXPECT_EQ(TouchesEdge(image), c.touches) << "pixel at " << c.x << "," << c.y;
    }
    EXPECT_FALSE(TouchesEdge(Blank(7, 5)));
}

// A 4 x 2 shape in a 10 x 6 picture, margin a quarter of the longest side: a 6 x 6 square with
// the shape in its middle.
TEST(IconImage, CropToSquareCentresTheShapeWithItsMargin)
{
    RgbaImage image = Blank(10, 6);
    for (int y = 1; y <= 2; ++y)
        for (int x = 2; x <= 5; ++x)
            Paint(image, x, y, 200, static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                  255);
    const RgbaImage square = CropToSquare(image, 0.25);
    ASSERT_EQ(square.width, 6);
    ASSERT_EQ(square.height, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 2 && y <= 3;
            EXPECT_EQ(Pixel(square, x, y)[3], inside ? 255 : 0) << "at " << x << "," << y;
            if (inside) {
                EXPECT_EQ(Pixel(square, x, y)[1], x + 1);  // the source column
                EXPECT_EQ(Pixel(square, x, y)[2], y - 1);  // the source row
            }
        }
    }
    EXPECT_EQ(CropToSquare(Blank(4, 4), 0.1).width, 0);
}

// Transparent pixels must not darken the colour of the pixels they are averaged with: a red
// shape on transparent black stays pure red, and only its alpha falls.
TEST(IconImage, ScaleDownAveragesAreaWithoutDarkFringe)
{
    RgbaImage image = Blank(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) Paint(image, x, y, 240, 10, 20, 255);
    const RgbaImage half = ScaleSquareDown(image, 2);
    ASSERT_EQ(half.width, 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(Pixel(half, 0, y)[0], 240);
        EXPECT_EQ(Pixel(half, 0, y)[3], 255);
        EXPECT_EQ(Pixel(half, 1, y)[3], 0);
    }
    const RgbaImage one = ScaleSquareDown(image, 1);
    EXPECT_EQ(Pixel(one, 0, 0)[0], 240);
    EXPECT_EQ(Pixel(one, 0, 0)[1], 10);
    EXPECT_EQ(Pixel(one, 0, 0)[2], 20);
    EXPECT_EQ(Pixel(one, 0, 0)[3], 128);

    // A factor that is not whole (3 to 2): every target pixel weighs exactly its area, so a
    // plain opaque picture stays plain and opaque.
    RgbaImage plain = Blank(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) Paint(plain, x, y, 90, 150, 210, 255);
    const RgbaImage two = ScaleSquareDown(plain, 2);
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = &two.pixels[i * 4];
        EXPECT_EQ(p[0], 90);
        EXPECT_EQ(p[1], 150);
        EXPECT_EQ(p[2], 210);
        EXPECT_EQ(p[3], 255);
    }
    // One opaque pixel of three, under a target pixel covering one and a half: alpha 2/3.
    RgbaImage column = Blank(3, 3);
    for (int y = 0; y < 3; ++y) Paint(column, 0, y, 255, 255, 255, 255);
    EXPECT_EQ(Pixel(ScaleSquareDown(column, 2), 0, 0)[3], 170);
}

// The .ico read back: its directory, a DIB entry (double height, 32 bits, BGRA rows bottom-up,
// the AND mask marking transparent pixels) and the 256-pixel entry as PNG.
TEST(IconFiles, IcoHoldsEachSizeWhereItsDirectorySays)
{
    RgbaImage small = Blank(16, 16);
    Paint(small, 0, 15, 10, 20, 30, 255);  // bottom-left: the first pixel of the DIB rows
    RgbaImage big = Blank(256, 256);
    Paint(big, 100, 100, 1, 2, 3, 255);
    const std::string path = ::testing::TempDir() + "icon_pictures_test.ico";
    ASSERT_TRUE(WriteIco(path, {small, big}));
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    ASSERT_GE(bytes.size(), 6u + 2 * 16);
    EXPECT_EQ(Read16(bytes, 0), 0u);
    EXPECT_EQ(Read16(bytes, 2), 1u);
    ASSERT_EQ(Read16(bytes, 4), 2u);
    EXPECT_EQ(bytes[6], 16);
    EXPECT_EQ(bytes[22], 0);  // 256 is written as 0
    size_t end = 6 + 2 * 16;
    for (int entry = 0; entry < 2; ++entry) {
        const size_t at = 6 + 16 * entry;
        EXPECT_EQ(Read16(bytes, at + 6), 32u);
        EXPECT_EQ(Read32(bytes, at + 12), end) << "images follow each other";
        end += Read32(bytes, at + 8);
    }
    EXPECT_EQ(end, bytes.size());

    const size_t dib = Read32(bytes, 6 + 12);
    EXPECT_EQ(Read32(bytes, dib), 40u);
    EXPECT_EQ(Read32(bytes, dib + 8), 32u);  // height of colour and mask rows
    EXPECT_EQ(Read16(bytes, dib + 14), 32u);
    const size_t colour = dib + 40;
    EXPECT_EQ(bytes[colour + 0], 30);  // blue first
    EXPECT_EQ(bytes[colour + 2], 10);
    EXPECT_EQ(bytes[colour + 3], 255);
    const size_t mask = colour + 16 * 16 * 4;
    EXPECT_EQ(bytes[mask], 0x7f)
        << "the opaque bottom-left pixel is clear in the mask, the rest set";
    EXPECT_EQ(bytes[mask + 2], 0) << "rows padded to four bytes";

    const size_t png = Read32(bytes, 22 + 12);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin() + png));

    EXPECT_FALSE(WriteIco(path, {Blank(16, 8)})) << "not square";
    EXPECT_FALSE(WriteIco(path, {Blank(512, 512)})) << "larger than an icon entry holds";
}
