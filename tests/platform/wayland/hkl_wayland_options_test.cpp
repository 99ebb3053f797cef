// The program's key and second-press choices on a real headless sway: in
// "entries" mode sway binds only the entries' keys, so every other Ctrl+Shift
// key reaches the focused program; "next" moves between the windows that
// match one entry, in the compositor's order.
#include "hklonsway.h"
#include "profiletext.h"

namespace {

using namespace std::chrono_literals;
using hklsway::HklOnSway;

const std::vector<std::string> kCtrlShift{"ctrl", "shift"};

TEST_F(HklOnSway, InEntriesModeCtrlShiftKeysNoEntryHasReachTheFocusedProgram) {
    makeFolder(testsupport::profileText({{"/bin/false", "", "", "Alph", "Alpha", 4, 3, 'A'}}));
    startHkl({}, {"--keys=entries"});
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    const std::filesystem::path log = sway_->root() / "keys.log";
    sway_->spawn({keylog(), "Logger"}, {}, log);
    ASSERT_TRUE(becomesFocused("keylog", "Logger"));

    // Copy and paste in a terminal, and a key no entry has.
    ASSERT_TRUE(sway_->type("c", kCtrlShift));
    ASSERT_TRUE(sway_->type("v", kCtrlShift));
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    ASSERT_TRUE(sway_->type("y"));
    std::string keys;
    EXPECT_TRUE(sway_->waitUntil([&] { return (keys = readFile(log)).find("y\n") != std::string::npos; }))
        << keys;
    EXPECT_EQ(keys, "ctrl+shift+c\nctrl+shift+v\nctrl+shift+q\ny\n");
    EXPECT_FALSE(sway_->window("hkl", "Quintelbarrow - Notice")) << "a notice in entries mode";

    // An entry's key is still the program's: it never reaches the logger.
    ASSERT_TRUE(sway_->type("a", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    EXPECT_EQ(readFile(log), keys);
}

TEST_F(HklOnSway, AgainNextMovesBetweenTheWindowsThatMatchOneEntry) {
    makeFolder(testsupport::profileText({{"/bin/false", "", "", "Zeta Term", "Zeta", 9, 3, 'Z'}}));
    sway_->spawn({keylog(), "Zeta Term 1"});
    sway_->spawn({keylog(), "Zeta Term 2"});
    ASSERT_TRUE(windowOf("keylog", "Zeta Term 1"));
    ASSERT_TRUE(windowOf("keylog", "Zeta Term 2"));
    startHkl({}, {"--again=next"});
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));

    // The first press goes to one of them; each further press to the other.
    ASSERT_TRUE(sway_->type("z", kCtrlShift));
    std::string first;
    ASSERT_TRUE(sway_->waitUntil([&] {
        auto f = sway_->focused();
        first = f ? f->value("name", "") : "";
        return first.rfind("Zeta Term ", 0) == 0;
    })) << "Ctrl+Shift+Z went to no Zeta Term";
    const std::string second = first == "Zeta Term 1" ? "Zeta Term 2" : "Zeta Term 1";
    ASSERT_TRUE(sway_->type("z", kCtrlShift));
    EXPECT_TRUE(becomesFocused("keylog", second)) << "the second press did not move on";
    ASSERT_TRUE(sway_->type("z", kCtrlShift));
    EXPECT_TRUE(becomesFocused("keylog", first)) << "the third press did not cycle back";
}

}  // namespace
