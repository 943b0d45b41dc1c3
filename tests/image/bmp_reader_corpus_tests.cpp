// The BMP reader against the public BMP Suite corpus: good files match their reference pictures,
// bad and questionable ones are refused or decoded without harm.
#include <gtest/gtest.h>
#include <png.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bmp_test_image.h"

namespace {

const std::string kSuite = BMPSUITE_DIR;

struct Reference {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, bottom row first, like the reader's output
};

// Reads an opaque PNG as 8-bit RGB and turns it bottom row first. libpng's simple reader takes
// 16-bit samples for linear light and would gamma-encode them on the way to 8 bits, so those are
// read at 16 bits and scaled here.
bool ReadReference(const std::string& path, Reference& reference)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    bool wide = (png.format & PNG_FORMAT_FLAG_LINEAR) != 0;
    png.format = wide ? PNG_FORMAT_LINEAR_RGB : PNG_FORMAT_RGB;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    reference.width = int32_t(png.width);
    reference.height = int32_t(png.height);
    reference.pixels.clear();
    for (int32_t y = reference.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < reference.width; ++x) {
            size_t sample = (size_t(y) * reference.width + x) * 3;
            uint32_t colour = 0;
            for (int c = 0; c < 3; ++c) {
                uint32_t value = buffer[sample + c];
                if (wide) {
                    uint16_t wideValue;
                    std::memcpy(&wideValue, buffer.data() + 2 * (sample + c), 2);
                    value = (uint32_t(wideValue) * 255 + 32767) / 65535;
                }
                colour = (colour << 8) | value;
            }
            reference.pixels.push_back(colour);
        }
    }
    return true;
}

std::vector<std::string> ListBmpFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir((kSuite + "/" + folder).c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

struct CorpusMatch {
    const char* file;       // under the suite, e.g. "g/pal8.bmp"
    const char* reference;  // under reference/
    int tolerance;          // per channel, for channels scaled from other widths
};

// How GoogleTest shows a case (in place of a dump of its bytes): the file's name.
void PrintTo(const CorpusMatch& match, std::ostream* out)
{
    *out << match.file;
}

// The suite's page names the picture each file should look like. RLE files whose skipped pixels
// are "undefined" are compared with the variant that leaves them black, as this reader does.
const CorpusMatch kMatches[] = {
    {"g/pal1.bmp", "pal1.png", 0},
    {"g/pal1wb.bmp", "pal1.png", 0},
    {"g/pal1bg.bmp", "pal1bg.png", 0},
    {"g/pal4.bmp", "pal4.png", 0},
    {"g/pal4gs.bmp", "pal4gs.png", 0},
    {"g/pal4rle.bmp", "pal4.png", 0},
    {"g/pal8.bmp", "pal8.png", 0},
    {"g/pal8-0.bmp", "pal8.png", 0},
    {"g/pal8gs.bmp", "pal8gs.png", 0},
    {"g/pal8rle.bmp", "pal8.png", 0},
    {"g/pal8w124.bmp", "pal8w124.png", 0},
    {"g/pal8w125.bmp", "pal8w125.png", 0},
    {"g/pal8w126.bmp", "pal8w126.png", 0},
    {"g/pal8topdown.bmp", "pal8.png", 0},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png", 0},
    {"g/pal8os2.bmp", "pal8.png", 0},
    {"g/rgb16.bmp", "rgb16.png", 1},
    {"g/rgb16bfdef.bmp", "rgb16.png", 1},
    {"g/rgb16-565.bmp", "rgb16-565.png", 1},
    {"g/rgb16-565pal.bmp", "rgb16-565.png", 1},
    {"g/rgb24.bmp", "rgb24.png", 0},
    {"g/rgb24pal.bmp", "rgb24.png", 0},
    {"g/rgb32.bmp", "rgb24.png", 0},
    {"g/rgb32bf.bmp", "rgb24.png", 0},
    {"g/rgb32bfdef.bmp", "rgb24.png", 0},
    {"q/pal1p1.bmp", "pal1p1.png", 0},
    {"q/pal2.bmp", "pal2.png", 0},
    {"q/pal2color.bmp", "pal2color.png", 0},
    {"q/pal4rlecut.bmp", "pal4rlecut-b.png", 0},
    {"q/pal4rletrns.bmp", "pal4rletrns-b.png", 0},
    {"q/pal8offs.bmp", "pal8.png", 0},
    {"q/pal8os2-hs.bmp", "pal8.png", 0},
    {"q/pal8os2-sz.bmp", "pal8.png", 0},
    {"q/pal8os2sp.bmp", "pal8.png", 0},
    {"q/pal8os2v2-40sz.bmp", "pal8.png", 0},
    {"q/pal8oversizepal.bmp", "pal8.png", 0},
    {"q/pal8rlecut.bmp", "pal8rlecut-b.png", 0},
    {"q/pal8rletrns.bmp", "pal8rletrns-b.png", 0},
    {"q/rgb16-231.bmp", "rgb16-231.png", 1},
    {"q/rgb16-3103.bmp", "rgb16-3103.png", 1},
    {"q/rgb16faketrns.bmp", "rgb16.png", 1},
    {"q/rgb24largepal.bmp", "rgb24.png", 0},
    {"q/rgb32-111110.bmp", "rgb24.png", 1},
    {"q/rgb32-7187.bmp", "rgb32-7187.png", 1},
    {"q/rgb32fakealpha.bmp", "rgb24.png", 0},
    {"b/rgb16-880.bmp", "rgb16-880.png", 0},
};

// Files the reader refuses on purpose: information headers other than 40 and 12 bytes, and
// compressions or depths it does not read.
const std::set<std::string> kRefusedByDesign = {
    "g/pal8v4.bmp",         "g/pal8v5.bmp",      "q/pal1huffmsb.bmp",  "q/pal8os2v2-16.bmp",
    "q/pal8os2v2-sz.bmp",   "q/pal8os2v2.bmp",   "q/rgb24jpeg.bmp",    "q/rgb24lprof.bmp",
    "q/rgb24png.bmp",       "q/rgb24rle24.bmp",  "q/rgb32-xbgr.bmp",   "q/rgb32h52.bmp",
    "q/rgba16-1924.bmp",    "q/rgba16-4444.bmp", "q/rgba16-5551.bmp",  "q/rgba32-1.bmp",
    "q/rgba32-1010102.bmp", "q/rgba32-2.bmp",    "q/rgba32-61754.bmp", "q/rgba32-81284.bmp",
    "q/rgba32abf.bmp",      "q/rgba32h56.bmp",   "q/rgba64.bmp",
};

// Corrupt files that must be refused: the rest of b/ is decodable, if wrong, and is decoded safely.
const std::set<std::string> kRefusedAsCorrupt = {
    "b/badbitcount.bmp", "b/badheadersize.bmp", "b/badplanes.bmp", "b/badwidth.bmp",
    "b/reallybig.bmp",   "b/rletopdown.bmp",    "b/shortfile.bmp",
};

class BmpSuiteMatch : public ::testing::TestWithParam<CorpusMatch> {};

TEST_P(BmpSuiteMatch, MatchesReference)
{
    const CorpusMatch& match = GetParam();
    Reference reference;
    ASSERT_TRUE(ReadReference(kSuite + "/reference/" + match.reference, reference))
        << match.reference;
    ImagePtr image(ReadBmpFile((kSuite + "/" + match.file).c_str()));
    ASSERT_NE(image, nullptr) << match.file << " refused";
    ASSERT_EQ(image->width, reference.width);
    ASSERT_EQ(image->height, reference.height);
    EXPECT_TRUE(PixelsMatch(*image, reference.pixels, match.tolerance));
}

std::string MatchName(const ::testing::TestParamInfo<CorpusMatch>& info)
{
    std::string name = info.param.file;
    for (char& c : name) {
        if (!isalnum((unsigned char)c)) {
            c = '_';
        }
    }
    return name.substr(0, name.size() - 4);
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, BmpSuiteMatch, ::testing::ValuesIn(kMatches), MatchName);

// Every file of the corpus is accounted for: matched against a reference, refused by design or
// as corrupt, or (the rest of b/) decoded into a buffer of the stated size without harm.
TEST(BmpSuite, EveryFileIsMatchedRefusedOrDecodedSafely)
{
    std::set<std::string> matched;
    for (const CorpusMatch& match : kMatches) {
        matched.insert(match.file);
    }
    size_t seen = 0;
    for (const char* folder : {"g", "q", "b"}) {
        std::vector<std::string> names = ListBmpFiles(folder);
        EXPECT_FALSE(names.empty()) << "no files in " << kSuite << "/" << folder;
        for (const std::string& name : names) {
            std::string file = std::string(folder) + "/" + name;
            SCOPED_TRACE(file);
            ++seen;
            ImagePtr image(ReadBmpFile((kSuite + "/" + file).c_str()));
            if (kRefusedByDesign.count(file) || kRefusedAsCorrupt.count(file)) {
                EXPECT_EQ(image, nullptr);
                continue;
            }
            if (matched.count(file)) {
                EXPECT_NE(image, nullptr);
                continue;
            }
            EXPECT_EQ(std::string(folder), "b") << "a good or questionable file nobody checks";
            ASSERT_NE(image, nullptr);
            EXPECT_GT(image->width, 0);
            EXPECT_GT(image->height, 0);
            EXPECT_LE(int64_t(image->width) * image->height, kBmpMaxPixels);
            // Touch every byte, so that a buffer shorter than stated shows under the sanitizers.
            unsigned sum = 0;
            for (size_t i = 0; i < size_t(image->width) * image->height * 3; ++i) {
                sum += image->pixels[i];
            }
            (void)sum;
        }
    }
    EXPECT_GE(seen, matched.size());
}

// Bad palette indices come out black, never from past the table.
TEST(BmpSuite, BadPaletteIndicesAreBlack)
{
    ImagePtr bad(ReadBmpFile((kSuite + "/b/pal8badindex.bmp").c_str()));
    ImagePtr good(ReadBmpFile((kSuite + "/g/pal8.bmp").c_str()));
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(bad->width, good->width);
    ASSERT_EQ(bad->height, good->height);
    size_t blackened = 0;
    for (size_t i = 0; i < size_t(bad->width) * bad->height; ++i) {
        const unsigned char* b = bad->pixels + 3 * i;
        const unsigned char* g = good->pixels + 3 * i;
        if (b[0] != g[0] || b[1] != g[1] || b[2] != g[2]) {
            EXPECT_EQ(b[0] + b[1] + b[2], 0) << "pixel " << i;
            ++blackened;
        }
    }
    EXPECT_GT(blackened, 0u);
}

}  // namespace
