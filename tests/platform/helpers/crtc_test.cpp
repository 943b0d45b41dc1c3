// The switch record as the program sends it to the mode watcher: what it reads back is what was
// written, and a damaged line is refused rather than half taken.
#include <string>

#include <gtest/gtest.h>

#include "platform/helpers/crtc.h"

namespace {

CrtcSwitch Sample()
{
    CrtcSwitch noted;
    noted.crtc = 0x3f;
    noted.outputName = "DUMMY0";
    noted.x = 1280;
    noted.y = 0;
    noted.mode = 0x4a;
    noted.rotation = 1;
    noted.outputs = {0x40, 0x41};
    noted.screenWidth = 2560;
    noted.screenHeight = 1024;
    noted.screenWidthMm = 677;
    noted.screenHeightMm = 270;
    noted.screenGrown = true;
    noted.programMode = 0x52;
    return noted;
}

TEST(CrtcSwitchText, ReadsBackWhatWasWritten)
{
    CrtcSwitch rows[3] = {Sample(), Sample(), Sample()};
    rows[1].outputs.clear();
    rows[1].screenGrown = false;
    rows[2].outputName = "";  // written as a placeholder, never as a missing field
    for (const CrtcSwitch& written : rows) {
        CrtcSwitch read = {};
        ASSERT_TRUE(ParseSwitchText(SwitchText(written), &read)) << SwitchText(written);
        EXPECT_EQ(read.crtc, written.crtc);
        EXPECT_EQ(read.x, written.x);
        EXPECT_EQ(read.y, written.y);
        EXPECT_EQ(read.mode, written.mode);
        EXPECT_EQ(read.rotation, written.rotation);
        EXPECT_EQ(read.outputs, written.outputs);
        EXPECT_EQ(read.screenWidth, written.screenWidth);
        EXPECT_EQ(read.screenHeight, written.screenHeight);
        EXPECT_EQ(read.screenWidthMm, written.screenWidthMm);
        EXPECT_EQ(read.screenHeightMm, written.screenHeightMm);
        EXPECT_EQ(read.screenGrown, written.screenGrown);
        EXPECT_EQ(read.programMode, written.programMode);
        EXPECT_EQ(read.outputName, written.outputName.empty() ? "-" : written.outputName);
    }
}

TEST(CrtcSwitchText, RefusesDamagedLines)
{
    const std::string whole = SwitchText(Sample());
    const std::string rows[] = {
        "",
        whole.substr(0, whole.size() - 3),  // an output cut off
        whole + " 7",                       // more outputs than it says
        "63 1280 0 74 1 2560 1024 677 270 1 82 DUMMY0 x",
        "63 1280 0 74 1 2560 1024 677 270 1 82 DUMMY0 1000",  // an absurd number of outputs
        "ready 1",
    };
    for (const std::string& row : rows) {
        CrtcSwitch read = {};
        EXPECT_FALSE(ParseSwitchText(row, &read)) << "\"" << row << "\"";
    }
}

}  // namespace
