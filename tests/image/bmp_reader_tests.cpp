// The BMP reader against fixtures made in code: every variant it reads, and files that lie.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "bmp_fixtures.h"
#include "bmp_test_image.h"

namespace {

// Also: every refusal says why, and a picture decoded after a refusal leaves no reason behind.
void ExpectOutcome(const BmpCase& c)
{
    ImagePtr image(DecodeBmp(c.file.data(), c.file.size()));
    if (c.refused) {
        EXPECT_EQ(image, nullptr) << "decoded a file that must be refused";
        EXPECT_STRNE(LastFailure(), "") << "refused without a reason";
        return;
    }
    ASSERT_NE(image, nullptr) << "refused a file that must be decoded: " << LastFailure();
    EXPECT_STREQ(LastFailure(), "") << "a reason left from an earlier refusal";
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_TRUE(PixelsMatch(*image, c.expected));
}

std::string CaseName(const ::testing::TestParamInfo<BmpCase>& info)
{
    return info.param.name;
}

}  // namespace

// How GoogleTest shows a case (in place of a dump of its bytes): its name. Beside BmpCase, in
// the global namespace, where GoogleTest looks for it.
void PrintTo(const BmpCase& c, std::ostream* out)
{
    *out << c.name;
}

namespace {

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

const BmpCase& HostileCase(const std::string& name)
{
    static const std::vector<BmpCase> cases = HostileCases();
    for (const BmpCase& c : cases) {
        if (c.name == name) return c;
    }
    ADD_FAILURE() << "no hostile case " << name;
    return cases.front();
}

// The reason names what is wrong in the file, in terms of the file, for a person to act on.
TEST(BmpDecode, RefusalsSayWhatIsWrong)
{
    const struct {
        const char* fixture;
        const char* reason;
    } rows[] = {
        // What `convert picture.png picture.bmp` writes.
        {"header_size_124", "information header of 124 bytes; only 40 and 12 are read"},
        {"signature_only", "file header cut short: 2 of 14 bytes"},
        {"info_header_cut", "information header cut short: 20 of 40 bytes"},
        {"width_0", "0 x 2 pixels: both sides must be positive"},
        {"pixels_over_limit", "8192 x 8193 pixels: more than 16384 a side or 67108864 in all"},
        {"pixels_one_byte_short", "pixel data cut short: 20 of 21 bytes"},
        {"pixel_offset_30", "pixel data offset 30 lies inside the headers"},
        {"planes_2", "2 colour planes; only 1 is read"},
        {"jpeg", "compression 4 (embedded JPEG) is not read"},
        {"compression_max", "compression 4294967295 is not read"},
        {"rle8_at_24_bits", "24 bits per pixel with RLE8 compression is not read"},
        {"bit_count_3", "3 bits per pixel with no compression is not read"},
        {"masks_overlap", "colour masks 0xF800, 0xFE0, 0x1F overlap"},
        {"mask_with_a_hole", "red mask 0x7C01 is not one run of bits within 16-bit pixels"},
        {"colour_table_bytes_wrap_32_bits", "colour table cut short"},
        {"rle8_delta_cut", "RLE data end inside a delta"},
        {"rle8_no_end_code", "RLE data end before the picture is complete"},
        {"rle4_top_down", "top-down picture with RLE compression"},
    };
    for (const auto& row : rows) {
        const BmpCase& c = HostileCase(row.fixture);
        ImagePtr image(DecodeBmp(c.file.data(), c.file.size()));
        EXPECT_EQ(image, nullptr) << row.fixture;
        EXPECT_STREQ(LastFailure(), row.reason) << row.fixture;
    }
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

TEST_F(BmpFile, RefusesWhatCannotBeReadAndSaysWhy)
{
    std::vector<uint8_t> good = FormatCases().front().file;
    std::vector<uint8_t> cut(good.begin(), good.end() - 4);
    const struct {
        std::string path;
        const char* reason;  // null: the system's own words, whatever they are
    } rows[] = {
        {"", "no file name"},
        {Path("missing.bmp"), nullptr},
        {::testing::TempDir(), "not a regular file (a directory)"},
        {Write("empty.bmp", {}), "empty file"},
        {Write("cut.bmp", cut), "pixel data cut short: 20 of 21 bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const char* name = row.path.empty() ? nullptr : row.path.c_str();
        EXPECT_EQ(ReadBmpFile(name), nullptr);
        if (row.reason != nullptr) {
            EXPECT_STREQ(LastFailure(), row.reason);
        } else {
            EXPECT_STRNE(LastFailure(), "");
        }
    }
#ifndef _WIN32
    ReadBmpFile(Path("missing.bmp").c_str());
    EXPECT_STREQ(LastFailure(), std::strerror(ENOENT));
#endif
}

// The existence test the texture set makes: a regular file opens (and the reason is cleared);
// anything else is refused, as ReadBmpFile refuses it.
TEST_F(BmpFile, OpensOnlyRegularFiles)
{
    ReadBmpFile(nullptr);
    FILE* file = OpenRegularFile(Write("present.bmp", FormatCases().front().file).c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(LastFailure(), "");
    EXPECT_EQ(std::fgetc(file), 'B');
    std::fclose(file);
    EXPECT_EQ(OpenRegularFile(::testing::TempDir().c_str()), nullptr);
    EXPECT_STREQ(LastFailure(), "not a regular file (a directory)");
    EXPECT_EQ(OpenRegularFile(nullptr), nullptr);
}

#ifndef _WIN32
// Runs `call` on a thread of its own and gives it a second. A call still running then is taken
// to be blocked, as opening a named pipe without a writer blocks: `pipe` (if any) gets writers
// that close at once until the call returns, so that the test fails instead of hanging.
bool ReturnsAtOnce(const std::function<void()>& call, const std::string& pipe)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        call();
        done.set_value();
    });
    bool atOnce = finished.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        int writer = pipe.empty() ? -1 : open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
    }
    worker.join();
    return atOnce;
}

// A named pipe would make the reader wait for a writer forever, a device may never end, and a
// directory has no bytes: whatever its name, anything but a regular file is refused at once,
// and so is a symbolic link to one. (The program's picture names are used for the links.)
TEST_F(BmpFile, RefusesAtOnceWhatIsNotARegularFile)
{
    const std::string pipe = Path("pipe.bmp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    written.push_back(pipe);
    const std::string devZero = Path("Reflect.bmp");
    ASSERT_EQ(symlink("/dev/zero", devZero.c_str()), 0);
    written.push_back(devZero);
    const std::string pipeLink = Path("BG.bmp");
    ASSERT_EQ(symlink(pipe.c_str(), pipeLink.c_str()), 0);
    written.push_back(pipeLink);
    const std::string directory = ::testing::TempDir();

    const struct {
        std::string path;
        const char* reason;
    } rows[] = {
        {pipe, "not a regular file (a named pipe)"},
        {pipeLink, "not a regular file (a named pipe)"},
        {devZero, "not a regular file (a character device)"},
        {directory, "not a regular file (a directory)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        FILE* opened = nullptr;
        std::string openReason;
        ImageRecord* image = nullptr;
        std::string readReason;
        EXPECT_TRUE(ReturnsAtOnce(
            [&] {
                opened = OpenRegularFile(row.path.c_str());
                openReason = LastFailure();
                image = ReadBmpFile(row.path.c_str());
                readReason = LastFailure();
            },
            pipe));
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(openReason, row.reason);
        EXPECT_EQ(readReason, row.reason);
        if (opened != nullptr) std::fclose(opened);
        ImagePtr release(image);
    }
}

// A regular file longer than any picture is cut off at the size limit instead of filling memory.
TEST_F(BmpFile, FileLongerThanAnyPictureIsRefused)
{
    const std::string path = Write("long.bmp", FormatCases().front().file);
    ASSERT_EQ(truncate(path.c_str(), off_t(kBmpMaxPixels) * 4 + (off_t(16) << 20) + 1), 0);
    EXPECT_EQ(ReadBmpFile(path.c_str()), nullptr);
    EXPECT_STREQ(LastFailure(), "longer than 285212672 bytes");
}
#endif

}  // namespace
