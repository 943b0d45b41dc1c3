// Key messages: the virtual-key table walked entry by entry, system keys, keys without a code,
// auto-repeat, the characters TranslateMessage makes, and a few real X key presses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"

namespace {

using winapi_detail::kKeyMappingCount;
using winapi_detail::kKeyMappings;

// Gives each test a shown, focused window and an empty message log. Tests feed keys in either
// through PushKey or with xdotool, pump the loop so that the window's procedure records what
// arrives in received, and then read that log through KeyMessages, FindReceived or CountReceived.
// A fatal failure in SetUp keeps the test body from running, but TearDown still runs.
class KeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartPlatformTest();
        window = CreateTestWindow(WS_OVERLAPPEDWINDOW, 320, 240, "keys");
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        ASSERT_TRUE(FocusAndWait(window));
        // Showing and focusing the window produce messages of their own. They are pumped out first
        // and the log is cleared after that; in the other order they would land in the test's log.
        PumpPending();
        received.clear();
    }
    void TearDown() override { FinishPlatformTest({window}); }

    // Pushes a key event as SDL's X11 driver would deliver it to this window.
    void PushKey(Uint32 type, SDL_Scancode scancode, Uint16 modifiers, bool repeat = false)
    {
        SDL_Event event = {};
        event.type = type;
        // SDL events name their window by SDL's own id, not by the HWND, so the id is looked up
        // from the handle.
        event.key.windowID = winapi_detail::LookUpWindow(window)->sdlWindowId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        // The key symbol follows from the scancode under the current layout. For a scancode
        // outside SDL's range, such as 600, SDL gives SDLK_UNKNOWN.
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // A pushed event does not change SDL's own modifier state, so the modifiers a test wants
        // are visible only in this field.
        event.key.keysym.mod = modifiers;
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on failure. A failed ASSERT here leaves only PushKey, and the calling
        // test goes on.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Copies the key-down and key-up messages out of the log, plain and system ones alike, in
    // order of arrival. Character and other messages are dropped, so a test can count on one press
    // and release giving exactly two entries. The copy survives a later received.clear().
    std::vector<ReceivedMessage> KeyMessages() const
    {
        std::vector<ReceivedMessage> keys;
        for (const ReceivedMessage& m : received) {
            if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
                m.message == WM_SYSKEYUP)
                keys.push_back(m);
        }
        return keys;
    }

    HWND window = nullptr;
};

// Linear search that returns the first match, or kNoVirtualKey when the table has no entry. The
// first match is the only one as long as scancodes are unique, which
// EachKeyAppearsOnceAndOutOfRangeScancodesHaveNoCode checks.
int TableCodeFor(SDL_Scancode scancode)
{
    for (size_t i = 0; i < kKeyMappingCount; ++i) {
        if (kKeyMappings[i].scancode == scancode) return kKeyMappings[i].virtualKey;
    }
    return winapi_detail::kNoVirtualKey;
}

// The expected codes are written out here rather than taken from the table, so a wrong code in an
// entry shows up. The test that walks the table cannot notice that, since it takes its expectation
// from the same entry. Letters and digits have their ASCII value as virtual-key code.
TEST(KeyTable, ViewerKeysHaveTheirCodes)
{
    struct ViewerKey {
        SDL_Scancode scancode;
        int virtualKey;
    };
    const ViewerKey keys[] = {
        {SDL_SCANCODE_A, 'A'},
        {SDL_SCANCODE_B, 'B'},
        {SDL_SCANCODE_E, 'E'},
        {SDL_SCANCODE_F, 'F'},
        {SDL_SCANCODE_L, 'L'},
        {SDL_SCANCODE_M, 'M'},
        {SDL_SCANCODE_N, 'N'},
        {SDL_SCANCODE_P, 'P'},
        {SDL_SCANCODE_Q, 'Q'},
        {SDL_SCANCODE_R, 'R'},
        {SDL_SCANCODE_S, 'S'},
        {SDL_SCANCODE_W, 'W'},
        {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_2, '2'},
        {SDL_SCANCODE_3, '3'},
        {SDL_SCANCODE_LEFT, VK_LEFT},
        {SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDL_SCANCODE_UP, VK_UP},
        {SDL_SCANCODE_DOWN, VK_DOWN},
        {SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDL_SCANCODE_F1, VK_F1},
        {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    };
    for (const ViewerKey& key : keys) {
        EXPECT_EQ(TableCodeFor(key.scancode), key.virtualKey) << SDL_GetScancodeName(key.scancode);
    }
}

TEST(KeyTable, EachKeyAppearsOnceAndOutOfRangeScancodesHaveNoCode)
{
    for (size_t i = 0; i < kKeyMappingCount; ++i) {
        // Starting at i + 1 compares each pair once and never an entry with itself.
        for (size_t j = i + 1; j < kKeyMappingCount; ++j) {
            EXPECT_NE(kKeyMappings[i].scancode, kKeyMappings[j].scancode)
                << "entries " << i << ", " << j;
        }
    }
    SDL_Keysym key = {};
    // Past the table's end, but within what the scancode type can hold.
    for (int scancode : {int(SDL_NUM_SCANCODES), 600, 1023}) {
        key.scancode = SDL_Scancode(scancode);
        // With no symbol either, the key offers nothing else by which it could be recognised.
        key.sym = SDLK_UNKNOWN;
        EXPECT_EQ(winapi_detail::VirtualKeyFor(key), winapi_detail::kNoVirtualKey) << scancode;
    }
}

TEST_F(KeyTest, EveryTableEntryArrivesAsKeyDownAndKeyUpWithItsCode)
{
    // Walks the same table the layer uses: any entry that does not come through is a fault in
    // the translation, whatever key it is.
    for (size_t i = 0; i < kKeyMappingCount; ++i) {
        const winapi_detail::KeyMapping& entry = kKeyMappings[i];
        // Alt and F10 are system keys (checked below); everything else is a plain key.
        if (entry.virtualKey == VK_MENU || entry.virtualKey == VK_F10) continue;
        SCOPED_TRACE(SDL_GetScancodeName(entry.scancode));
        // The log is emptied for each entry, so the count of two below belongs to this key alone.
        received.clear();
        PushKey(SDL_KEYDOWN, entry.scancode, KMOD_NONE);
        PushKey(SDL_KEYUP, entry.scancode, KMOD_NONE);
        PumpQueued();
        std::vector<ReceivedMessage> keys = KeyMessages();
        // Fatal, because the lines below index both entries.
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].message, UINT(WM_KEYDOWN));
        EXPECT_EQ(keys[0].wParam, WPARAM(entry.virtualKey));
        EXPECT_EQ(keys[0].window, window);
        EXPECT_EQ(keys[1].message, UINT(WM_KEYUP));
        EXPECT_EQ(keys[1].wParam, WPARAM(entry.virtualKey));
    }
}

// Pushes each key down and up with the same modifiers, so Alt still counts as held at the release
// and both messages are system ones. Alt together with Ctrl gives plain messages again, and Shift
// changes neither the message nor the code.
TEST_F(KeyTest, SystemKeysRepeatsAndUnknownKeys)
{
    struct Row {
        SDL_Scancode scancode;
        Uint16 modifiers;
        bool repeat;
        UINT down;  // 0: no message at all
        UINT up;
        WPARAM code;
    };
    const Row rows[] = {
        {SDL_SCANCODE_F10, KMOD_NONE, false, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_F10},
        {SDL_SCANCODE_A, KMOD_LALT, false, WM_SYSKEYDOWN, WM_SYSKEYUP, 'A'},
        {SDL_SCANCODE_F1, KMOD_RALT, false, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_F1},
        {SDL_SCANCODE_LALT, KMOD_LALT, false, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU},
        {SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, false, WM_KEYDOWN, WM_KEYUP, 'A'},  // AltGr
        {SDL_SCANCODE_A, KMOD_LSHIFT, false, WM_KEYDOWN, WM_KEYUP, 'A'},
        {SDL_SCANCODE_UP, KMOD_NONE, true, WM_KEYDOWN, WM_KEYUP, VK_UP},
        {SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, 0, 0, 0},
        {SDL_SCANCODE_APP1, KMOD_NONE, false, 0, 0, 0},
        {SDL_SCANCODE_KP_EQUALS, KMOD_NONE, false, 0, 0, 0},
        {SDL_Scancode(600), KMOD_NONE, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "scancode " << int(row.scancode) << " mod " << row.modifiers);
        received.clear();
        PushKey(SDL_KEYDOWN, row.scancode, row.modifiers, row.repeat);
        // Only the press can be a repeat; the release is pushed with the default, false.
        PushKey(SDL_KEYUP, row.scancode, row.modifiers);
        PumpPending();
        std::vector<ReceivedMessage> keys = KeyMessages();
        if (row.down == 0) {
            // A key without a code must give no key message at all, rather than one with code 0.
            // This holds for real SDL keys missing from the table as well as for a scancode out of
            // range.
            EXPECT_TRUE(keys.empty());
            continue;
        }
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].message, row.down);
        EXPECT_EQ(keys[0].wParam, row.code);
        // Shifting by 30 and masking with 1 isolates bit 30: the repeated Up row gives 1, the
        // other presses 0.
        EXPECT_EQ((keys[0].lParam >> 30) & 1, row.repeat ? 1 : 0);  // previous key state
        EXPECT_EQ((keys[0].lParam >> 31) & 1, 0);
        EXPECT_EQ(keys[1].message, row.up);
        EXPECT_EQ(keys[1].wParam, row.code);
        EXPECT_EQ((keys[1].lParam >> 31) & 1, 1);  // transition: released
    }
}

// Calls CharacterFor directly, so no window or event loop is needed. Shift and Caps Lock cancel
// each other for letters, and Ctrl turns a letter into its place in the alphabet: 'A' is 65 and
// gives 1, 'Z' is 90 and gives 26.
TEST(KeyCharacters, TranslateMakesTheCharactersOfCharacterKeys)
{
    struct Row {
        int virtualKey;
        Uint16 modifiers;
        int character;  // 0: none
    };
    const Row rows[] = {
        {VK_ESCAPE, KMOD_NONE, 27},
        {VK_RETURN, KMOD_NONE, 13},
        {VK_SPACE, KMOD_NONE, ' '},
        {'A', KMOD_NONE, 'a'},
        {'A', KMOD_LSHIFT, 'A'},
        {'A', KMOD_CAPS, 'A'},
        {'A', KMOD_CAPS | KMOD_RSHIFT, 'a'},
        {'A', KMOD_LCTRL, 1},
        {'Z', KMOD_RCTRL, 26},
        {'1', KMOD_NONE, '1'},
        {'1', KMOD_LSHIFT, '!'},
        {VK_NUMPAD7, KMOD_NONE, '7'},
        {VK_OEM_MINUS, KMOD_NONE, '-'},
        {VK_F1, KMOD_NONE, 0},
        {VK_LEFT, KMOD_NONE, 0},
        {VK_PRIOR, KMOD_NONE, 0},
        {VK_SHIFT, KMOD_LSHIFT, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(winapi_detail::CharacterFor(row.virtualKey, row.modifiers), row.character)
            << "key " << row.virtualKey << " mod " << row.modifiers;
    }
}

// Real key presses through the X server: xdotool sends them to the focused window.
TEST_F(KeyTest, RealKeyPressesArriveAsKeyMessagesAndEscapeAsCharacter27)
{
    struct Row {
        const char* keys;  // for xdotool
        UINT down;
        UINT up;
        WPARAM code;
        int character;  // the WM_CHAR / WM_SYSCHAR after translation, 0 for none
    };
    const Row rows[] = {
        {"a", WM_KEYDOWN, WM_KEYUP, 'A', 'a'},
        {"2", WM_KEYDOWN, WM_KEYUP, '2', '2'},
        {"Escape", WM_KEYDOWN, WM_KEYUP, VK_ESCAPE, 27},
        {"Left", WM_KEYDOWN, WM_KEYUP, VK_LEFT, 0},
        {"Prior", WM_KEYDOWN, WM_KEYUP, VK_PRIOR, 0},
        {"F1", WM_KEYDOWN, WM_KEYUP, VK_F1, 0},
        {"F10", WM_SYSKEYDOWN, WM_SYSKEYUP, VK_F10, 0},
        // xdotool lets go of Alt first, so Q comes up as a plain key.
        {"alt+q", WM_SYSKEYDOWN, WM_KEYUP, 'Q', 'q'},
        {"alt+F1", WM_SYSKEYDOWN, WM_KEYUP, VK_F1, 0},
    };
    std::string xWindow = std::to_string(XWindowOf(window));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        received.clear();
        ASSERT_EQ(system(("xdotool key --window " + xWindow + " " + row.keys).c_str()), 0);
        // The events come through the X server at their own pace, so the test pumps until the
        // release is there instead of pumping once. By then the press must have been logged too.
        ASSERT_TRUE(PumpUntil([&] { return FindReceived(row.up, row.code) != nullptr; }));
        const ReceivedMessage* down = FindReceived(row.down, row.code);
        ASSERT_NE(down, nullptr);
        // FindReceived returns pointers to entries of the log, so a lower address means an earlier
        // message. Nothing is pumped between the two lookups, which keeps both pointers valid.
        EXPECT_LT(down, FindReceived(row.up, row.code));
        // Translation follows the kind of press, not of release: alt+q ends in a plain WM_KEYUP,
        // yet its character is expected as WM_SYSCHAR.
        UINT charMessage = row.down == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        if (row.character != 0) {
            EXPECT_NE(FindReceived(charMessage, WPARAM(row.character)), nullptr);
        } else {
            EXPECT_EQ(CountReceived(charMessage), 0);
        }
    }
}

// A key held down over the window: the X server's auto-repeat gives more key-downs, each marked
// as a repeat (bit 30: the key was already down), unlike the first; the release carries bits 30
// and 31.
TEST_F(KeyTest, AutoRepeatedKeyDownsCarryThePreviousKeyState)
{
    std::string xWindow = std::to_string(XWindowOf(window));
    ASSERT_EQ(system(("xdotool keydown --window " + xWindow + " w").c_str()), 0);
    // The result is kept and asserted only after the keyup below. Asserting here would end the
    // test on failure with the key still held down in the X server. Three key-downs mean the first
    // press and at least two repeats.
    const bool repeated = PumpUntil([&] { return CountReceived(WM_KEYDOWN) >= 3; });
    ASSERT_EQ(system(("xdotool keyup --window " + xWindow + " w").c_str()), 0);
    ASSERT_TRUE(repeated) << "the held key was not auto-repeated";
    ASSERT_TRUE(PumpUntil([&] { return FindReceived(WM_KEYUP, 'W') != nullptr; }));

    std::vector<ReceivedMessage> keys = KeyMessages();
    ASSERT_GE(keys.size(), 4u);
    // Stops before the last entry, which is the release. With the minimum of four messages,
    // entries 0 to 2 are key-downs, and only entry 0 has bit 30 clear.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, UINT(WM_KEYDOWN));
        EXPECT_EQ(keys[i].wParam, WPARAM('W'));
        EXPECT_EQ((keys[i].lParam >> 30) & 1, i == 0 ? 0 : 1);
        EXPECT_EQ((keys[i].lParam >> 31) & 1, 0);
    }
    EXPECT_EQ(keys.back().message, UINT(WM_KEYUP));
    // Masking with 3 reads bits 30 and 31 together; 3 means both are set.
    EXPECT_EQ((keys.back().lParam >> 30) & 3, 3);
}

// The keyboard focus moving to another window releases the keys held over this one.
TEST_F(KeyTest, HeldKeysAreReleasedWhenTheFocusLeaves)
{
    // The release expected when the focus leaves. W held with Alt must come up as a system key,
    // since Alt still counts as held at that moment.
    struct Row {
        const char* keys;
        UINT up;
        WPARAM code;
    };
    const Row rows[] = {
        {"w", WM_KEYUP, 'W'},
        {"alt+w", WM_SYSKEYUP, 'W'},
    };
    HWND other = CreateTestWindow(WS_OVERLAPPEDWINDOW, 160, 120, "elsewhere");
    ASSERT_NE(other, nullptr);
    ShowWindow(other, SW_SHOW);
    std::string xWindow = std::to_string(XWindowOf(window));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        // The previous row left the focus on the other window, so it is brought back before the
        // log is cleared.
        ASSERT_TRUE(FocusAndWait(window));
        PumpPending();
        received.clear();
        ASSERT_EQ(
            system((std::string("xdotool keydown --window ") + xWindow + " " + row.keys).c_str()),
            0);
        // The press must have reached the window before the focus moves, or there would be no held
        // key to release.
        ASSERT_TRUE(PumpUntil(
            [&] { return CountReceived(WM_KEYDOWN) + CountReceived(WM_SYSKEYDOWN) > 0; }));
        ASSERT_TRUE(FocusAndWait(other));
        // No keyup has been sent yet, so a release seen here can only come from the loss of focus.
        ASSERT_TRUE(PumpUntil([&] { return FindReceived(row.up, row.code) != nullptr; }));
        // The release belongs to the window that got the press, not to the one now focused.
        EXPECT_EQ(FindReceived(row.up, row.code)->window, window);
        // Now the key is really let go in the X server; otherwise it would still be down when the
        // next row presses it.
        RunCommand(std::string("xdotool keyup ") + row.keys);
        PumpPending();
    }
    // TearDown passes on only the fixture's window, so this one is destroyed here.
    DestroyWindow(other);
}

}  // namespace
