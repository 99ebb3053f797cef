// Statics: what a text shows with and without mnemonic processing, group
// boxes, pictures found by resource id, and that a static takes no focus.
#include <string>

#include "control_fixture.h"

namespace {

constexpr ULONG IDB_FOUND = 9510;
constexpr ULONG IDP_ICON = 9256;
// Registered only as a bitmap, so that looking it up as an icon has to fail.
constexpr ULONG IDB_ONLY_BITMAP = 9257;
// The tests compare resource ids, not picture contents, so two entries can share these bytes.
constexpr unsigned char kBitmapBytes[] = {'B', 'M', 1, 2, 3, 4};
constexpr unsigned char kIconBytes[] = {'B', 'M', 9, 9};
constexpr PMRESOURCE kPictures[] = {
    {RT_BITMAP, IDB_FOUND, kBitmapBytes, sizeof kBitmapBytes},
    {RT_POINTER, IDP_ICON, kIconBytes, sizeof kIconBytes},
    {RT_BITMAP, IDB_ONLY_BITMAP, kBitmapBytes, sizeof kBitmapBytes},
};

// Leaves out DT_MNEMONIC, so each case decides whether to add it.
constexpr ULONG kText = SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK;

class StaticTest : public ctltest::ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The static local registers the pictures once per process, and later tests reuse the
        // result. The 3 is the entry count of kPictures and has to grow with it.
        static const bool registered = PmRegisterResources(NULLHANDLE, kPictures, 3) != 0;
        ASSERT_TRUE(registered);
    }
    HWND make(ULONG style, PCSZ text) const { return create(WC_STATIC, text, style, 303); }
};

TEST_F(StaticTest, ATildeIsAMnemonicMarkerOnlyWithMnemonicProcessing) {
    struct Case {
        ULONG style;
        const char* text;
        const char* shown;
        // Index of the mnemonic character in the shown text, after the tildes are removed, or -1
        // for none.
        LONG mnemonic;
    };
    // In "Delete '~Editor' ?" the E has index 8. A doubled tilde shows as one and marks nothing, a
    // trailing one disappears, and of two markers both are removed but the first counts. A group
    // box processes markers even without DT_MNEMONIC.
    const Case cases[] = {
        {kText | DT_MNEMONIC, "~Name:", "Name:", 0},
        {kText | DT_MNEMONIC, "Delete '~Editor' ?", "Delete 'Editor' ?", 8},
        {kText | DT_MNEMONIC, "a~~b", "a~b", -1},
        {kText | DT_MNEMONIC, "trailing~", "trailing", -1},
        {kText | DT_MNEMONIC, "~one ~two", "one two", 0},
        {kText, "~Name:", "~Name:", -1},
        {kText | DT_CENTER, "a~~b", "a~~b", -1},
        {SS_GROUPBOX, "~Group", "Group", 0},
    };
    for (const Case& c : cases) {
        HWND s = make(c.style, c.text);
        pm::driver::ShownText shown = pm::driver::shownText(s);
        EXPECT_EQ(shown.text, c.shown) << c.text;
        EXPECT_EQ(shown.mnemonic, c.mnemonic) << c.text;
        EXPECT_EQ(pm::driver::windowText(s), c.text);  // kept as set
        // The static should answer 'n' only if that is its mnemonic in either case: OR with 0x20
        // turns 'N' into 'n'. Testing for >= 0 first keeps -1 from being used as an index.
        EXPECT_EQ(WinSendMsg(s, WM_MATCHMNEMONIC, MPFROMSHORT('n'), nullptr) != nullptr,
                  c.mnemonic >= 0 && (shown.text[static_cast<size_t>(c.mnemonic)] | 0x20) == 'n')
            << c.text;
        WinDestroyWindow(s);
    }
}

// Markers are processed again on each new text, not just on the one given at creation.
TEST_F(StaticTest, ATextSetLaterIsShownTheSameWay) {
    HWND s = make(kText | DT_MNEMONIC, "");
    ASSERT_TRUE(WinSetWindowText(s, "~Delete this entry?"));
    EXPECT_EQ(pm::driver::shownText(s).text, "Delete this entry?");
    HWND plain = make(kText, "");
    ASSERT_TRUE(WinSetWindowText(plain, "~Delete this entry?"));
    EXPECT_EQ(pm::driver::shownText(plain).text, "~Delete this entry?");
}

TEST_F(StaticTest, APictureIsTheResourceThatItsTextNames) {
    HWND bitmap = make(SS_BITMAP, "#9510");
    ASSERT_NE(bitmap, NULLHANDLE);
    EXPECT_EQ(pm::driver::shownImage(bitmap), IDB_FOUND);
    // An icon is looked up as a pointer resource, not as a bitmap.
    EXPECT_EQ(pm::driver::shownImage(make(SS_ICON, "#9256")), IDP_ICON);
    // The id exists, but as a bitmap, so the icon lookup finds nothing.
    EXPECT_EQ(pm::driver::shownImage(make(SS_ICON, "#9257")), 0u);
    // A text that names no resource shows nothing and is no error.
    HWND missing = make(SS_BITMAP, "#9999");
    ASSERT_NE(missing, NULLHANDLE);
    EXPECT_EQ(pm::driver::shownImage(missing), 0u);
    // Text without the "#number" form finds no picture here either.
    EXPECT_EQ(pm::driver::shownImage(make(SS_BITMAP, "picture")), 0u);
    // Setting the text picks the picture again.
    ASSERT_TRUE(WinSetWindowText(missing, "#9510"));
    // The same window that showed nothing a moment ago now has a picture.
    EXPECT_EQ(pm::driver::shownImage(missing), IDB_FOUND);
    // A text static shows no picture whatever its text.
    EXPECT_EQ(pm::driver::shownImage(make(kText, "#9510")), 0u);
}

TEST_F(StaticTest, AStaticTakesNoFocus) {
    HWND s = make(kText, "Label");
    // The focus is compared with what it was before the click, so the test doesn't depend on which
    // window holds it.
    HWND before = WinQueryFocus(HWND_DESKTOP);
    ASSERT_TRUE(pm::driver::click(s));
    // Lets the messages caused by the click run first; otherwise a late focus change could be
    // missed.
    pm::driver::runUntilIdle();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), before);
    EXPECT_EQ(WinSendMsg(s, WM_QUERYDLGCODE, nullptr, nullptr), MRFROMLONG(DLGC_STATIC));
}

}  // namespace
