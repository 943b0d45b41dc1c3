// The texture set: six texture objects from "BG.bmp" and "Reflect.bmp".
#include "scene/scene.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "controls/viewer_state.h"
#include "scene/scene.h"
#include "scene_test_support.h"

using scenetest::TextureGlTest;
using scenetest::WriteBmp;
using scenetest::WriteUniformBmp;

namespace {

// Leaves the texture bound to GL_TEXTURE_2D, as the two readers below do, so callers must not
// count on an earlier binding.
GLint TexParameter(GLuint texture, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// GL reports width 0 for a level that was never defined, which is how the tests find the end of a
// mipmap chain.
GLint LevelWidth(GLuint texture, int level)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

std::vector<unsigned char> ReadLevel0(GLuint texture, int width, int height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // Without this, rows would be padded to multiples of 4 bytes: a 5 x 3 picture has 15-byte
    // rows, and GL would write past the 45 bytes allocated below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> rgb((size_t)width * height * 3, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // 4 is GL's initial value for the pack alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgb;
}

// The next texture name GL hands out; tells how many names were generated before.
GLuint NextTextureName()
{
    // The name stays reserved, since it is not deleted, so each call uses one up.
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

}  // namespace

TEST_F(TextureGlTest, LoadsSixTexturesWithTheirFilters)
{
    ASSERT_TRUE(WriteUniformBmp("BG.bmp", 64, 32, {10, 20, 30}));
    ASSERT_TRUE(WriteUniformBmp("Reflect.bmp", 16, 16, {200, 150, 100}));
    // GL_MODULATE is GL's initial mode, so another one is set first; otherwise the check at the
    // end would pass even if the load never touched it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    ASSERT_TRUE(viewer::LoadTextureSet());

    // Even indices come from BG.bmp, 64 wide, and odd ones from Reflect.bmp, 16 wide. The
    // mipmapped chains run 64, 32, 16, 8, 4, 2, 1 for seven levels and 16, 8, 4, 2, 1 for five.
    const struct {
        int index;
        GLint mag, min;
        int width, mipmapLevels;  // levels of the chain: 1 + log2 of the larger side
    } table[] = {
        {0, GL_NEAREST, GL_NEAREST, 64, 1},
        {1, GL_NEAREST, GL_NEAREST, 16, 1},
        {2, GL_LINEAR, GL_LINEAR, 64, 1},
        {3, GL_LINEAR, GL_LINEAR, 16, 1},
        {4, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 64, 7},
        {5, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 16, 5},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "textures[" << t.index << "]");
        const GLuint name = viewer::textures[t.index];
        ASSERT_NE(name, 0u);
        EXPECT_TRUE(glIsTexture(name));
        EXPECT_EQ(TexParameter(name, GL_TEXTURE_MAG_FILTER), t.mag);
        EXPECT_EQ(TexParameter(name, GL_TEXTURE_MIN_FILTER), t.min);
        EXPECT_EQ(LevelWidth(name, 0), t.width);
        // For the textures with one level this is level 0 again; for the mipmapped ones it shows
        // that the chain reaches its smallest level.
        EXPECT_GT(LevelWidth(name, t.mipmapLevels - 1), 0) << "last level of the chain";
        EXPECT_EQ(LevelWidth(name, t.mipmapLevels), 0) << "one level past the chain";
        // The picture itself, not just its size.
        const std::vector<unsigned char> texel = ReadLevel0(name, t.width, t.index % 2 ? 16 : 32);
        // The pictures are uniform, so the first texel's three bytes are enough to tell which file
        // a texture was made from.
        const int want[2][3] = {{10, 20, 30}, {200, 150, 100}};
        for (int c = 0; c < 3; ++c) EXPECT_EQ(texel[c], want[t.index % 2][c]);
    }
    for (int i = 0; i < 6; ++i) {
        for (int j = i + 1; j < 6; ++j) EXPECT_NE(viewer::textures[i], viewer::textures[j]);
    }

    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TextureGlTest, AMissingPictureFailsBeforeAnyNameIsGenerated)
{
    // With both pictures absent the failure names BG.bmp, which fixes the order in which they are
    // looked for.
    const struct {
        bool background, reflection;
        const char* failure;  // the picture that failed, and why
    } cases[] = {{true, false, "Reflect.bmp: No such file or directory"},
                 {false, true, "BG.bmp: No such file or directory"},
                 {false, false, "BG.bmp: No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "BG.bmp " << c.background << ", Reflect.bmp " << c.reflection);
        // Clears what the previous case wrote. The result is ignored because the file may not
        // exist.
        std::remove("BG.bmp");
        std::remove("Reflect.bmp");
        if (c.background) {
            ASSERT_TRUE(WriteUniformBmp("BG.bmp", 8, 8, {1, 2, 3}));
        }
        if (c.reflection) {
            ASSERT_TRUE(WriteUniformBmp("Reflect.bmp", 8, 8, {1, 2, 3}));
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Taking a name here uses it up, so the next one is before + 1 if the load generates none.
        // Six generated names would make it before + 7. This relies on GL handing out names in
        // sequence.
        const GLuint before = NextTextureName();

        EXPECT_FALSE(viewer::LoadTextureSet());
        EXPECT_STREQ(LastFailure(), c.failure);

        for (GLuint name : viewer::textures) EXPECT_EQ(name, 0u);
        EXPECT_EQ(NextTextureName(), before + 1) << "texture names were generated";
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE) << "the environment mode is set also on failure";
    }
}

TEST_F(TextureGlTest, AFileThatIsNoPictureFails)
{
    ASSERT_TRUE(WriteUniformBmp("BG.bmp", 8, 8, {1, 2, 3}));
    // The expected size in the message comes from this text: its first four bytes, "not ", read as
    // a little-endian number are 0x20746F6E, which is 544501614.
    FILE* file = std::fopen("Reflect.bmp", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture", file);
    // Closing flushes the text to disk, so the load finds it there.
    std::fclose(file);
    EXPECT_FALSE(viewer::LoadTextureSet());
    EXPECT_STREQ(LastFailure(),
                 "Reflect.bmp: information header of 544501614 bytes; only 40 and 12 are read");
    for (GLuint name : viewer::textures) EXPECT_EQ(name, 0u);
}

// A picture name that is a named pipe, a device or a directory fails like a missing picture, and
// at once: the existence test must not wait for a pipe's writer. (Should it wait, the test's
// writer finds a reader on the pipe, lets it go, and the test fails instead of hanging.)
TEST_F(TextureGlTest, APictureThatIsNotARegularFileFailsAtOnce)
{
    ASSERT_TRUE(WriteUniformBmp("BG.bmp", 8, 8, {1, 2, 3}));
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    const struct {
        const char* kind;
        int (*make)();
        const char* failure;
    } cases[] = {
        {"pipe", [] { return mkfifo("Reflect.bmp", 0600); },
         "Reflect.bmp: not a regular file (a named pipe)"},
        {"directory", [] { return mkdir("Reflect.bmp", 0700); },
         "Reflect.bmp: not a regular file (a directory)"},
        {"device", [] { return symlink("/dev/zero", "Reflect.bmp"); },
         "Reflect.bmp: not a regular file (a character device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // std::remove also deletes an empty directory, and for a symbolic link it deletes the link
        // and not its target, so it clears up after each kind.
        std::remove("Reflect.bmp");
        // Must stay ahead of the thread: an assertion that returned while the thread was still
        // joinable would terminate the program.
        ASSERT_EQ(c.make(), 0);
        // In the other cases the writer's loop ends at once, as there is no pipe to watch.
        const bool pipe = std::string(c.kind) == "pipe";
        // Both flags are shared between the two threads, so they are atomic.
        std::atomic<bool> loaded(false);
        std::atomic<bool> readerWaited(false);
        // The lambda holds references to locals of this iteration, so the thread has to be joined
        // before they go out of scope.
        std::thread writer([&] {
            while (pipe && !loaded) {
                // Opening the writing end without waiting succeeds only while a reader waits.
                int end = open("Reflect.bmp", O_WRONLY | O_NONBLOCK);
                // With no reader on the pipe, a non-blocking open for writing fails and end is -1.
                // Success means that the load has the reading end open or is blocked opening it.
                if (end >= 0) {
                    readerWaited = true;
                    close(end);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // EXPECT and not ASSERT: a return here would skip setting loaded and joining the writer.
        EXPECT_FALSE(viewer::LoadTextureSet());
        loaded = true;
        writer.join();
        // Checked after the join, when the writer can no longer change the flag.
        EXPECT_FALSE(readerWaited) << "the load waited for a writer on the pipe";
        EXPECT_STREQ(LastFailure(), c.failure);
        for (GLuint name : viewer::textures) EXPECT_EQ(name, 0u);
    }
    std::remove("Reflect.bmp");
}

TEST_F(TextureGlTest, LoadImageFileGivesNullForNoNameAndMissingFiles)
{
    EXPECT_EQ(viewer::LoadImageFile(nullptr), nullptr);
    EXPECT_EQ(viewer::LoadImageFile("absent.bmp"), nullptr);

    ASSERT_TRUE(WriteBmp("present.bmp", 3, 2, scenetest::PatternPixels(3, 2)));
    ImageRecord* image = viewer::LoadImageFile("present.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // 3 x 2 pixels of 3 bytes make 18. The file pads each 9-byte row to 12, so equality with the
    // packed pattern shows that the padding is dropped and that the byte and row order survive.
    EXPECT_EQ(std::vector<unsigned char>(image->pixels, image->pixels + 18),
              scenetest::PatternPixels(3, 2));
    // The caller owns the record and its buffer. The pixels go first, because their address is
    // read from the record.
    std::free(image->pixels);
    std::free(image);
}

// Rows of 3 * width bytes that are not a multiple of 4, and sides that are not powers of two,
// must reach GL unskewed and in full.
TEST_F(TextureGlTest, PicturesOfAnyWidthUploadUnskewed)
{
    // The rows are 15, 6, 21, 18 and 12 bytes, so 4 x 4 alone needs no padding. 2 x 2 separates
    // the row length from the question of sides: its sides are powers of two, but its 6-byte rows
    // are no multiple of 4.
    const struct {
        int width, height;
    } sizes[] = {{5, 3}, {2, 2}, {7, 8}, {6, 4}, {4, 4}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const std::vector<unsigned char> picture = scenetest::PatternPixels(s.width, s.height);
        ASSERT_TRUE(WriteBmp("BG.bmp", s.width, s.height, picture));
        ASSERT_TRUE(WriteUniformBmp("Reflect.bmp", 4, 4, {9, 9, 9}));
        ASSERT_TRUE(viewer::LoadTextureSet());

        // The one-level copies hold the picture exactly.
        EXPECT_EQ(ReadLevel0(viewer::textures[0], s.width, s.height), picture) << "nearest";
        EXPECT_EQ(ReadLevel0(viewer::textures[2], s.width, s.height), picture) << "linear";
        // The mipmap builder keeps power-of-two pictures as they are, and rescales others.
        const bool powerOfTwo = (s.width & (s.width - 1)) == 0 && (s.height & (s.height - 1)) == 0;
        // n & (n - 1) clears the lowest set bit, leaving zero for a power of two: 8 & 7 is 0, but
        // 6 & 5 is 4. Both sides must pass, so 7 x 8 counts as rescaled.
        if (powerOfTwo) {
            EXPECT_EQ(ReadLevel0(viewer::textures[4], s.width, s.height), picture) << "mipmapped";
        } else {
            // The rescaled size and texels are the builder's choice, so the test asks just that a
            // level exists.
            EXPECT_GT(LevelWidth(viewer::textures[4], 0), 0) << "mipmapped";
        }

        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "the unpack alignment is restored";
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        // Frees this round's six textures before the next load. The array keeps the old names
        // until something overwrites them.
        glDeleteTextures(6, viewer::textures);
    }
}
