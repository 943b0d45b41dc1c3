// The pictures are released once uploaded: every record the reader hands over, and its pixel
// buffer, goes back to the C allocator, pixels first, slot 0 first. This binary is linked with
// free and ReadBmpFile wrapped (see CMakeLists.txt), since nothing in GL can show whether a
// client buffer was released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "controls/viewer_state.h"
#include "scene/scene.h"
#include "scene_test_support.h"

namespace {

bool recording = false;
std::vector<void*> freed;
std::vector<ImageRecord*> records;
std::vector<void*> pixelBuffers;

}  // namespace

extern "C" {
void __real_free(void* pointer);
ImageRecord* __real__Z11ReadBmpFilePKc(const char* fileName);

void __wrap_free(void* pointer)
{
    if (recording && freed.size() < freed.capacity()) freed.push_back(pointer);
    __real_free(pointer);
}

ImageRecord* __wrap__Z11ReadBmpFilePKc(const char* fileName)
{
    ImageRecord* image = __real__Z11ReadBmpFilePKc(fileName);
    if (recording && image != nullptr && records.size() < records.capacity()) {
        records.push_back(image);
        pixelBuffers.push_back(image->pixels);
    }
    return image;
}
}

using scenetest::TextureGlTest;

namespace {

// The frees of the reader's records and their buffers, in the order they happened.
std::vector<void*> PictureFrees()
{
    std::vector<void*> ours;
    for (void* p : freed) {
        const bool isRecord = std::find(records.begin(), records.end(), p) != records.end();
        const bool isPixels =
            std::find(pixelBuffers.begin(), pixelBuffers.end(), p) != pixelBuffers.end();
        if (isRecord || isPixels) ours.push_back(p);
    }
    return ours;
}

void StartRecording()
{
    freed.clear();
    records.clear();
    pixelBuffers.clear();
    freed.reserve(4096);
    records.reserve(8);
    pixelBuffers.reserve(8);
    recording = true;
}

}  // namespace

TEST_F(TextureGlTest, BothPicturesAreReleasedAfterTheUpload)
{
    ASSERT_TRUE(scenetest::WriteUniformBmp("BG.bmp", 8, 8, {1, 2, 3}));
    ASSERT_TRUE(scenetest::WriteUniformBmp("Reflect.bmp", 4, 4, {4, 5, 6}));
    StartRecording();
    const bool loaded = viewer::LoadTextureSet();
    recording = false;

    ASSERT_TRUE(loaded);
    ASSERT_EQ(records.size(), 2u) << "both pictures read";
    const std::vector<void*> want = {pixelBuffers[0], records[0], pixelBuffers[1], records[1]};
    EXPECT_EQ(PictureFrees(), want);
}

TEST_F(TextureGlTest, APictureLoadedBeforeAFailureIsReleased)
{
    ASSERT_TRUE(scenetest::WriteUniformBmp("BG.bmp", 8, 8, {1, 2, 3}));
    StartRecording();
    const bool loaded = viewer::LoadTextureSet();
    recording = false;

    EXPECT_FALSE(loaded);
    ASSERT_EQ(records.size(), 1u) << "only BG.bmp read";
    const std::vector<void*> want = {pixelBuffers[0], records[0]};
    EXPECT_EQ(PictureFrees(), want);
}
