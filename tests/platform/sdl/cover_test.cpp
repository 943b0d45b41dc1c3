// What a window that covers the primary monitor does after the monitors or the window manager
// changed (PlanCover), for the changes people make, under each kind of window manager. No server
// needed.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/cover.h"

namespace {

using namespace winapi_detail;

constexpr SDL_Rect kLeft = {0, 0, 1280, 1024};
constexpr SDL_Rect kRight = {1280, 0, 1280, 1024};

struct Change {
    const char* name;
    SDL_Rect seen;     // where the covering window is when the change is seen
    SDL_Rect primary;  // the primary monitor after the change
    bool unscaled;     // the unscaled window of a 1024 x 768 emulated display
    SDL_Rect area;     // where the window belongs
};

const Change kChanges[] = {
    {"mode larger", {0, 0, 1280, 1024}, {0, 0, 1920, 1080}, false, {0, 0, 1920, 1080}},
    {"mode smaller", {0, 0, 1280, 1024}, {0, 0, 1024, 768}, false, {0, 0, 1024, 768}},
    // DUMMY0 primary on the right, DUMMY1 on the left; the role moves to DUMMY1
    {"role moved left", kRight, kLeft, false, kLeft},
    {"role moved right", kLeft, kRight, false, kRight},
    // then the two swap places: DUMMY1, primary, goes right; the window stayed at the left
    {"role moved, then swapped", kLeft, kRight, false, kRight},
    // the primary on the right switched off: the one on the left is primary; and on again
    {"output switched off", kRight, kLeft, false, kLeft},
    {"output switched on", kLeft, kRight, false, kRight},
    // undocking: the other monitor off, the primary moved to X's origin
    {"undocking", kRight, {0, 0, 1280, 1024}, false, {0, 0, 1280, 1024}},
    // a 1:1 picture (the monitor of the emulated size), then a larger mode
    {"1:1, then a larger mode", {0, 0, 1024, 768}, {0, 0, 1920, 1080}, false, {0, 0, 1920, 1080}},
    // the unscaled window keeps its size, in the middle of the monitor
    {"unscaled, mode larger",
     {128, 128, 1024, 768},
     {0, 0, 1920, 1080},
     true,
     {448, 156, 1024, 768}},
    {"unscaled, role moved right", {128, 128, 1024, 768}, kRight, true, {1408, 128, 1024, 768}},
};

const char* StepName(CoverStep step)
{
    switch (step) {
    case COVER_SETTLED:
        return "settled";
    case COVER_WAIT:
        return "wait";
    case COVER_MOVE:
        return "move";
    case COVER_REFIT:
        return "refit";
    }
    return "?";
}

CoverSituation Situation(const Change& change, WindowManagerKind manager, Uint32 since, int refits)
{
    return {change.primary, manager, change.seen, change.unscaled, 1024, 768,
            true,           false,   since,       refits};
}

// Each change under each manager: what the window does at once, and once the manager had its
// time (300 ms); and that the area is where the window belongs.
TEST(CoverPlan, EveryChangeUnderEveryManager)
{
    struct Expected {
        WindowManagerKind manager;
        const char* atOnce;
        const char* later;  // a grace period on, nothing done yet
        const char* unscaledAtOnce;
    };
    const Expected kManagers[] = {
        // without one, and under one without the fullscreen state (override-redirect), the
        // layer moves it itself
        {NO_MANAGER, "move", "move", "move"},
        {PLAIN_MANAGER, "move", "move", "move"},
        // an EWMH manager may refit it itself: given the time, then asked to
        {EWMH_MANAGER, "wait", "refit", "move"},
        // a tiling manager keeps it on its workspace's output: it stays
        {TILING_MANAGER, "settled", "settled", "settled"},
    };
    for (const Change& change : kChanges) {
        for (const Expected& expected : kManagers) {
            CoverPlan now = PlanCover(Situation(change, expected.manager, 0, 0));
            CoverPlan later = PlanCover(Situation(change, expected.manager, 300, 0));
            std::string where = std::string(change.name) + ", manager kind " +
                                std::to_string(int(expected.manager));
            EXPECT_STREQ(StepName(now.step),
                         change.unscaled ? expected.unscaledAtOnce : expected.atOnce)
                << where;
            if (!change.unscaled) {
                EXPECT_STREQ(StepName(later.step), expected.later) << where;
            }
            EXPECT_TRUE(SDL_RectEquals(&now.area, &change.area))
                << where << ": " << now.area.x << "," << now.area.y << " " << now.area.w << "x"
                << now.area.h;
        }
    }
}

// What holds whatever the change: a window in place is settled, one not yet shown is placed by
// the layer, a minimised one waits, one the layer fitted is given time before it is fitted again,
// and after three fits the manager's choice stands.
TEST(CoverPlan, WindowStates)
{
    const Change& role = kChanges[2];
    struct Row {
        const char* what;
        WindowManagerKind manager;
        SDL_Rect seen;
        bool mapped;
        bool minimised;
        Uint32 since;
        int refits;
        CoverStep step;
    };
    const Row rows[] = {
        {"in place", EWMH_MANAGER, kLeft, true, false, 0, 0, COVER_SETTLED},
        {"in place, no manager", NO_MANAGER, kLeft, true, false, 0, 2, COVER_SETTLED},
        {"not shown yet", EWMH_MANAGER, kRight, false, false, 0, 0, COVER_MOVE},
        {"not shown yet, tiling", TILING_MANAGER, kRight, false, false, 0, 0, COVER_MOVE},
        {"minimised", NO_MANAGER, kRight, true, true, 1000, 0, COVER_WAIT},
        {"fitted once, just now", NO_MANAGER, kRight, true, false, 100, 1, COVER_WAIT},
        {"fitted once, a while ago", NO_MANAGER, kRight, true, false, 300, 1, COVER_MOVE},
        {"refitted twice", EWMH_MANAGER, kRight, true, false, 300, 2, COVER_REFIT},
        {"refitted three times", EWMH_MANAGER, kRight, true, false, 300, 3, COVER_SETTLED},
        {"moved three times", NO_MANAGER, kRight, true, false, 300, 3, COVER_SETTLED},
    };
    for (const Row& row : rows) {
        CoverSituation situation = Situation(role, row.manager, row.since, row.refits);
        situation.seen = row.seen;
        situation.mapped = row.mapped;
        situation.minimised = row.minimised;
        EXPECT_STREQ(StepName(PlanCover(situation).step), StepName(row.step)) << row.what;
    }
}

// No monitor to cover (RandR read nothing): nothing is done.
TEST(CoverPlan, NoPrimaryMonitor)
{
    CoverSituation situation = Situation(kChanges[0], NO_MANAGER, 0, 0);
    situation.primary = {0, 0, 0, 0};
    EXPECT_EQ(PlanCover(situation).step, COVER_SETTLED);
}

}  // namespace
