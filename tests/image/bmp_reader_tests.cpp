// The BMP reader against fixtures made in code: every variant it reads, and files that lie.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <string>
#include <thread>

#include "bmp_fixtures.h"
#include "bmp_test_image.h"

namespace {

void ExpectOutcome(const BmpCase& c)
{
    ImagePtr image(DecodeBmp(c.file.data(), c.file.size()));
    if (c.refused) {
        EXPECT_EQ(image, nullptr) << "decoded a file that must be refused";
        return;
    }
    ASSERT_NE(image, nullptr) << "refused a file that must be decoded";
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_TRUE(PixelsMatch(*image, c.expected));
}

std::string CaseName(const ::testing::TestParamInfo<BmpCase>& info)
{
    return info.param.name;
}

class BmpFormat : public ::testing::TestWithParam<BmpCase> {};
TEST_P(BmpFormat, DecodesEveryPixel)
{
    ExpectOutcome(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Fixtures, BmpFormat, ::testing::ValuesIn(FormatCases()), CaseName);

class BmpHostile : public ::testing::TestWithParam<BmpCase> {};
TEST_P(BmpHostile, RefusesOrDecodesSafely)
{
    ExpectOutcome(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Fixtures, BmpHostile, ::testing::ValuesIn(HostileCases()), CaseName);

// Every prefix of a good file is refused until the pixels are complete, and each is read without
// touching a byte past its end (the copy is exactly as long as the prefix, for the sanitizers).
TEST(BmpTruncation, EveryPrefixIsRefusedOrWhole)
{
    for (const BmpCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        size_t firstAccepted = c.file.size() + 1;
        for (size_t length = 0; length <= c.file.size(); ++length) {
            std::vector<uint8_t> prefix(c.file.begin(), c.file.begin() + length);
            ImagePtr image(DecodeBmp(prefix.data(), prefix.size()));
            if (image != nullptr && firstAccepted > length) {
                firstAccepted = length;
                EXPECT_TRUE(PixelsMatch(*image, c.expected)) << "prefix of " << length << " bytes";
            }
        }
        // Only the last row's padding, or bytes after the end-of-picture code, may be missing.
        EXPECT_GE(firstAccepted + 4, c.file.size());
    }
}

TEST(BmpDecode, NullDataIsRefused)
{
    EXPECT_EQ(DecodeBmp(nullptr, 0), nullptr);
    EXPECT_EQ(DecodeBmp(nullptr, 100), nullptr);
}

class BmpFile : public ::testing::Test {
protected:
    // Named after the test, so that tests running side by side in other processes do not meet.
    std::string Path(const char* name)
    {
        return ::testing::TempDir() + "bmp_reader_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = Path(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            if (!bytes.empty()) {
                EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            }
            std::fclose(file);
        }
        written.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const std::string& path : written) {
            std::remove(path.c_str());
        }
    }
    std::vector<std::string> written;
};

TEST_F(BmpFile, ReadsWhatDecodeReads)
{
    for (const BmpCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        std::string path = Write("format.bmp", c.file);
        ImagePtr image(ReadBmpFile(path.c_str()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_TRUE(PixelsMatch(*image, c.expected));
    }
}

TEST_F(BmpFile, RefusesWhatCannotBeRead)
{
    std::vector<uint8_t> good = FormatCases().front().file;
    std::vector<uint8_t> cut(good.begin(), good.end() - 4);
    EXPECT_EQ(ReadBmpFile(nullptr), nullptr);
    EXPECT_EQ(ReadBmpFile(Path("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(ReadBmpFile(::testing::TempDir().c_str()), nullptr) << "a directory";
    EXPECT_EQ(ReadBmpFile(Write("empty.bmp", {}).c_str()), nullptr);
    EXPECT_EQ(ReadBmpFile(Write("cut.bmp", cut).c_str()), nullptr);
}

#ifndef _WIN32
// A pipe has no size to trust and delivers the file in pieces.
TEST_F(BmpFile, ReadsFromAPipeInPieces)
{
    const BmpCase c = FormatCases()[1];
    std::string path = Path("pipe.bmp");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    written.push_back(path);
    std::thread writer([&] {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return;
        }
        for (uint8_t byte : c.file) {
            std::fputc(byte, file);
            std::fflush(file);
        }
        std::fclose(file);
    });
    ImagePtr image(ReadBmpFile(path.c_str()));
    writer.join();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(PixelsMatch(*image, c.expected));
}

// A stream with no end is cut off at the size limit instead of filling memory.
TEST_F(BmpFile, EndlessStreamIsRefused)
{
    EXPECT_EQ(ReadBmpFile("/dev/zero"), nullptr);
}
#endif

}  // namespace
