// Where an emulated display's picture goes on its monitor: as large as fits with its shape kept,
// centred, for monitors of the common sizes and shapes. No server needed.
#include <gtest/gtest.h>

#include "platform/sdl/offscreen.h"

namespace {

TEST(PicturePlacement, LargestCentredPictureOfTheSameShape)
{
    struct Row {
        int monitorWidth, monitorHeight, pictureWidth, pictureHeight;
        winapi_detail::PictureRect placed;
    };
    const Row rows[] = {
        // 5:4: scaled by 1.25, bars of 32 rows above and below
        {1280, 1024, 1024, 768, {0, 32, 1280, 960}},
        // 16:9: scaled by 1.40625, bars of 240 columns left and right
        {1920, 1080, 1024, 768, {240, 0, 1440, 1080}},
        // portrait: scaled by 0.75, bars above and below
        {768, 1024, 1024, 768, {0, 224, 768, 576}},
        // the same size: shown 1:1
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        // the same shape: the whole monitor
        {1600, 1200, 1024, 768, {0, 0, 1600, 1200}},
        // after F1, 640 x 480: twice, and 2.25 times
        {1280, 1024, 640, 480, {0, 32, 1280, 960}},
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},
        // 16:10 and a laptop's 1366 x 768: the width rounded to whole pixels
        {1280, 800, 1024, 768, {106, 0, 1067, 800}},
        {1366, 768, 1024, 768, {171, 0, 1024, 768}},
        // an odd remainder leaves the extra row below, the extra column on the right
        {1000, 1001, 640, 480, {0, 125, 1000, 750}},
        // a monitor smaller than the picture (it shrank after the request): scaled down
        {800, 600, 1024, 768, {0, 0, 800, 600}},
        // nothing to place
        {1280, 1024, 0, 768, {0, 0, 0, 0}},
        {0, 0, 1024, 768, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        winapi_detail::PictureRect placed = winapi_detail::PlacePicture(
            row.monitorWidth, row.monitorHeight, row.pictureWidth, row.pictureHeight);
        EXPECT_EQ(
            (std::vector<int>{placed.x, placed.y, placed.width, placed.height}),
            (std::vector<int>{row.placed.x, row.placed.y, row.placed.width, row.placed.height}))
            << row.pictureWidth << "x" << row.pictureHeight << " on " << row.monitorWidth << "x"
            << row.monitorHeight;
    }
}

}  // namespace
