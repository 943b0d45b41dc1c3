// The key commands, checked on the viewer state they change.
#include <gtest/gtest.h>

#include "controls/key_commands.h"
#include "controls/viewer_state.h"
#include "state_snapshot.h"

using namespace viewer;

namespace {

// Drives the key commands by setting entries of the key table directly and calling
// ApplyKeyCommands, which stands for one idle iteration of the frame loop; no window messages take
// part. The viewer state is global, so the fixture resets it before each test, and the
// table-driven test resets it again for each row. Tests that must catch unwanted side effects
// compare whole Snapshots, while the others check the variables they are about. Within a test the
// steps build on each other: held keys stay down between calls, and one-shot keys have to be set
// again for another press.
class KeyCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetViewerState();
        torusDirty = false;  // so that a command setting it shows
    }
};

struct CommandCase {
    const char* name;
    int key;
    // True when ApplyKeyCommands clears the key's entry itself, so holding the key acts once;
    // false when the entry stays set and the command repeats at every call.
    bool oneShot;
    void (*expect)(Snapshot&);  // the change one press makes to the initial state
};

// Expected values are absolute and count from the reset state, for example 50 turns, so W gives
// 51. Float results are written as the same single float operation the command performs, because
// the comparison is exact. The A row expects no change because rotation is already continuous
// after a reset.
const CommandCase kCommands[] = {
    {"1 toggles light 0", '1', true, [](Snapshot& s) { s.light0On = false; }},
    {"2 toggles light 1", '2', true, [](Snapshot& s) { s.light1On = false; }},
    {"E toggles reflection", 'E', true, [](Snapshot& s) { s.reflectionOn = false; }},
    {"B toggles the background", 'B', true, [](Snapshot& s) { s.backgroundOn = true; }},
    {"R zeroes angles and speeds", 'R', true,
     [](Snapshot& s) { s.tiltAngle = s.spinAngle = s.tiltSpeed = s.spinSpeed = 0.0f; }},
    {"P toggles wireframe and drops reflection", 'P', true,
     [](Snapshot& s) {
         s.wireframe = true;
         s.reflectionOn = false;
     }},
    {"0 zeroes the speeds", '0', true, [](Snapshot& s) { s.tiltSpeed = s.spinSpeed = 0.0f; }},
    {"3 toggles lighting", '3', true, [](Snapshot& s) { s.lightingOn = false; }},
    {"L toggles positional lights", 'L', true, [](Snapshot& s) { s.positionalLights = false; }},
    {"W adds a turn", 'W', false,
     [](Snapshot& s) {
         s.turns = 51;
         s.torusDirty = true;
     }},
    {"Z removes a turn", 'Z', false,
     [](Snapshot& s) {
         s.turns = 49;
         s.torusDirty = true;
     }},
    {"N adds a segment", 'N', false,
     [](Snapshot& s) {
         s.segmentsPerTurn = 101;
         s.torusDirty = true;
     }},
    {"M removes a segment", 'M', false,
     [](Snapshot& s) {
         s.segmentsPerTurn = 99;
         s.torusDirty = true;
     }},
    {"Q switches the primitive without a rebuild", 'Q', true,
     [](Snapshot& s) { s.useTriangleStrip = 1; }},
    {"S requests a step", 'S', false,
     [](Snapshot& s) {
         // No frame is drawn in this test, so the requested step is still pending when the
         // snapshot is taken.
         s.stepMode = 1;
         s.stepPending = 1;
     }},
    {"A resumes rotation", 'A', false, [](Snapshot&) {}},
    {"F switches to flat shading", 'F', true, [](Snapshot& s) { s.smoothShading = false; }},
    {"Page Up moves the scene away", VK_PRIOR, false,
     [](Snapshot& s) { s.viewDistance = -12.0f - 0.02f; }},
    {"Page Down brings it closer", VK_NEXT, false,
     [](Snapshot& s) { s.viewDistance = -12.0f + 0.02f; }},
    {"Up slows the tilt", VK_UP, false, [](Snapshot& s) { s.tiltSpeed = 0.2f - 0.01f; }},
    {"Down speeds the tilt", VK_DOWN, false, [](Snapshot& s) { s.tiltSpeed = 0.2f + 0.01f; }},
    {"Right speeds the spin", VK_RIGHT, false, [](Snapshot& s) { s.spinSpeed = 0.05f + 0.01f; }},
    {"Left slows the spin", VK_LEFT, false, [](Snapshot& s) { s.spinSpeed = 0.05f - 0.01f; }},
};

TEST_F(KeyCommands, EachCommandChangesOnlyItsPartAndClearsOneShotKeys)
{
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        // Also has to release the keys of the row before: with W still down, the Z row would end
        // at 50 turns instead of 49.
        SetUp();
        Snapshot expected = Take();
        // Edits only the copy, so any field the row does not name must keep its initial value.
        c.expect(expected);

        keys[c.key] = true;
        EXPECT_TRUE(ApplyKeyCommands());
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(keys[c.key], !c.oneShot) << "one-shot keys are cleared, held keys stay down";

        // A second idle iteration: a one-shot command does not run again without a new key-down.
        Snapshot afterFirst = Take();
        // Held keys are left out here, since a second call would rightly change the state again.
        if (c.oneShot) {
            ApplyKeyCommands();
            EXPECT_EQ(Take(), afterFirst);
        }
    }
}

TEST_F(KeyCommands, KeysWithoutACommandChangeNothing)
{
    // One snapshot serves the whole loop: the codes stay down together, so the comparison at the
    // end covers them singly and combined.
    const Snapshot before = Take();
    for (int code :
         {int('C'), int('D'), int('X'), int('9'), VK_SPACE, VK_F2, VK_F10, VK_RETURN, 0xFF}) {
        keys[code] = true;
        EXPECT_TRUE(ApplyKeyCommands());
        EXPECT_TRUE(keys[code]) << code;
    }
    EXPECT_EQ(Take(), before);
}

TEST_F(KeyCommands, HeldKeysRepeatAtEveryIteration)
{
    keys['W'] = true;
    keys[VK_PRIOR] = true;
    float expectedDistance = -12.0f;
    for (int i = 0; i < 25; ++i) {
        // Cleared on each pass, so that the check below proves this very call set it.
        torusDirty = false;
        ApplyKeyCommands();
        // Accumulated step by step in float, as the command does; a single subtraction of 25 *
        // 0.02 could round differently and fail the exact comparison.
        expectedDistance -= 0.02f;
        EXPECT_TRUE(torusDirty) << "the torus is rebuilt for every frame while W is held";
    }
    EXPECT_EQ(turns, 75);
    EXPECT_EQ(viewDistance, expectedDistance);
}

TEST_F(KeyCommands, CountsNeverFallBelowThree)
{
    // The counts are doubles, so a fractional start is possible: 3.5 - 1 = 2.5 is raised to 3,
    // just as 3 - 1 = 2 is.
    struct Row {
        double start;
        double after;
    } rows[] = {{5, 4}, {4, 3}, {3, 3}, {3.5, 3}};
    for (const Row& row : rows) {
        turns = row.start;
        segmentsPerTurn = row.start;
        keys['Z'] = keys['M'] = true;
        torusDirty = false;
        ApplyKeyCommands();
        EXPECT_EQ(turns, row.after) << row.start;
        EXPECT_EQ(segmentsPerTurn, row.after) << row.start;
        EXPECT_TRUE(torusDirty) << "set even when the clamp leaves the count unchanged";
    }
}

TEST_F(KeyCommands, CommandsThatMeetInOneIteration)
{
    // S and A together: A comes after S, so rotation is continuous with a step still pending.
    keys['S'] = keys['A'] = true;
    ApplyKeyCommands();
    EXPECT_EQ(stepMode, 0);
    EXPECT_EQ(stepPending, 1);

    // W and Z together cancel out, but the torus is still rebuilt.
    ResetViewerState();
    torusDirty = false;
    keys['W'] = keys['Z'] = true;
    ApplyKeyCommands();
    EXPECT_EQ(turns, 50);
    EXPECT_TRUE(torusDirty);

    // At the floor, W and Z together: 3 + 1 = 4, then 4 - 1 = 3.
    turns = 3;
    // W and Z are still down from above. The result also fixes their order: with Z first, 3 would
    // be clamped at 3 and W would then leave 4.
    ApplyKeyCommands();
    EXPECT_EQ(turns, 3);
}

TEST_F(KeyCommands, ReflectionAndWireframeExcludeEachOther)
{
    keys['E'] = true;  // reflection off
    ApplyKeyCommands();
    keys['P'] = true;  // wireframe on, reflection stays off
    ApplyKeyCommands();
    EXPECT_FALSE(reflectionOn);
    EXPECT_TRUE(wireframe);

    keys['E'] = true;  // reflection back on switches wireframe off
    ApplyKeyCommands();
    EXPECT_TRUE(reflectionOn);
    EXPECT_FALSE(wireframe);

    keys['P'] = true;  // wireframe on switches reflection off
    ApplyKeyCommands();
    EXPECT_FALSE(reflectionOn);
    EXPECT_TRUE(wireframe);
    keys['P'] = true;  // wireframe off leaves reflection off
    ApplyKeyCommands();
    EXPECT_FALSE(reflectionOn);
    EXPECT_FALSE(wireframe);
}

TEST_F(KeyCommands, StoppingResettingAndReversingTheRotation)
{
    tiltAngle = 33.0f;
    spinAngle = 44.0f;
    keys['0'] = true;  // stops where it is
    ApplyKeyCommands();
    EXPECT_EQ(tiltAngle, 33.0f);
    EXPECT_EQ(spinAngle, 44.0f);
    EXPECT_EQ(tiltSpeed, 0.0f);

    keys['R'] = true;  // turns to 0, 0 (not the starting 20, 9) and stops
    ApplyKeyCommands();
    EXPECT_EQ(tiltAngle, 0.0f);
    EXPECT_EQ(spinAngle, 0.0f);
    EXPECT_EQ(spinSpeed, 0.0f);

    // Arrow keys start it again, in either sense: speeds may go negative.
    keys[VK_UP] = keys[VK_LEFT] = true;
    // Summed in float from zero like the speeds themselves, so that the exact comparisons hold
    // after three calls.
    float tilt = 0.0f, spin = 0.0f;
    for (int i = 0; i < 3; ++i) {
        ApplyKeyCommands();
        tilt -= 0.01f;
        spin -= 0.01f;
    }
    EXPECT_EQ(tiltSpeed, tilt);
    EXPECT_EQ(spinSpeed, spin);
    EXPECT_LT(tiltSpeed, 0.0f);
}

TEST_F(KeyCommands, ToggleTwiceRestores)
{
    // P does not belong in this list: its second press switches wireframe off but leaves
    // reflection off, so the starting state would not return.
    for (int key : {'F', '1', '2', '3', 'L', 'B', 'Q'}) {
        const Snapshot before = Take();
        keys[key] = true;
        ApplyKeyCommands();
        // Without this check, a key that did nothing at all would pass the test.
        EXPECT_FALSE(Take() == before) << char(key);
        keys[key] = true;
        ApplyKeyCommands();
        EXPECT_EQ(Take(), before) << char(key);
    }
}

}  // namespace
