// The desktop's own top-level windows as the X server and the window
// manager see them: the properties and hints of frames, dialogs and menu
// pop-ups, placement in both directions, the manager's close button and
// minimising, and the mouse through XTEST.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "msglog.h"
#include "x11desktop.h"

// After the tests' headers: Xlib's macros would spoil them.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::kPosted;

constexpr HMODULE kTestModule = 0x54504C53;
constexpr ULONG kIconId = 256;
constexpr ULONG kMenuId = 257;
constexpr ULONG kDialogId = 258;
constexpr ULONG kModalId = 259;
constexpr ULONG UM_RUN = WM_USER + 1;

// Titles in code page 850, as the platform keeps them, and in UTF-8, as X
// has them.
constexpr const char* kGruesse850 =
    "Gr\x81\xe1"
    "e";
constexpr const char* kGruesseUtf8 =
    "Gr\xc3\xbc\xc3\x9f"
    "e";
constexpr const char* kStrasse850 =
    "Stra\xe1"
    "e \x84";
constexpr const char* kStrasseUtf8 =
    "Stra\xc3\x9f"
    "e \xc3\xa4";

// A 3 x 2 icon, every pixel its own colour, stored bottom row first as a
// BMP file has it.
std::vector<std::uint8_t> iconBmp() {
    const std::uint8_t rows[2][3][3] = {
        // blue, green, red of the bottom row, then of the top row
        {{0x01, 0x02, 0x03}, {0x04, 0x05, 0x06}, {0x07, 0x08, 0x09}},
        {{0x11, 0x12, 0x13}, {0x14, 0x15, 0x16}, {0x17, 0x18, 0x19}},
    };
    const std::uint32_t stride = 12;  // 9 bytes, padded to 4
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out(offset + 2 * stride, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, 3);             // width
    put32(22, 2);             // height, bottom-up
    put32(26, 1 | 24 << 16);  // planes, bits per pixel
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            for (int b = 0; b < 3; ++b) {
                out[offset + r * stride + c * 3 + b] = rows[r][c][b];
            }
        }
    }
    return out;
}
// _NET_WM_ICON of that icon: ARGB, top row first.
const std::vector<unsigned long> kIconProperty = {3,          2,          0xFF131211, 0xFF161514,
                                                  0xFF191817, 0xFF030201, 0xFF060504, 0xFF090807};
const std::vector<std::uint8_t> kIconBytes = iconBmp();

constexpr MENUITEMDEF kFileItems[] = {
    {"~Open", 11, MIS_TEXT, 0, nullptr, 0},
    {"~Quit", 12, MIS_TEXT, 0, nullptr, 0},
};
constexpr MENUITEMDEF kBarItems[] = {{"~File", 10, MIS_TEXT | MIS_SUBMENU, 0, kFileItems, 2}};
constexpr MENUTEMPLATEDEF kMenu{kMenuId, kBarItems, 1};

constexpr DLGITEMDEF kOkItem[] = {
    {WC_BUTTON, DID_OK, "~Ok", 4, 4, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, nullptr,
     0},
};
constexpr DLGTEMPLATEDEF kDialog{kDialogId,    "Owned \x84", 20, 20,      120, 60, WS_VISIBLE | FS_DLGBORDER,
                                 FCF_TITLEBAR, nullptr,      0,  kOkItem, 1};
constexpr DLGTEMPLATEDEF kModal{kModalId,     "Modal", 20, 20,      120, 60, WS_VISIBLE | FS_DLGBORDER,
                                FCF_TITLEBAR, nullptr, 0,  kOkItem, 1};

const PMRESOURCE kModuleResources[] = {
    {RT_POINTER, kIconId, kIconBytes.data(), static_cast<ULONG>(kIconBytes.size())},
    {RT_MENU, kMenuId, &kMenu, sizeof kMenu},
    {RT_DIALOG, kDialogId, &kDialog, sizeof kDialog},
    {RT_DIALOG, kModalId, &kModal, sizeof kModal},
};
// The program's own icon, as a program's resource table has it.
constexpr ULONG kProgramIconId = 9256;
const PMRESOURCE kProgramResources[] = {
    {RT_POINTER, kProgramIconId, kIconBytes.data(), static_cast<ULONG>(kIconBytes.size())},
};

// What the windows' procedures receive of the mouse and of closing.
testsupport::MessageLog gLog;
PFNWP gFrameProc = nullptr;
std::function<void(HWND)> gInModal;

bool logged(ULONG msg) {
    switch (msg) {
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON2DOWN:
        case WM_BUTTON2UP:
        case WM_CLOSE:
            return true;
        default:
            return false;
    }
}

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (logged(msg)) {
        gLog.record(hwnd, msg, mp1, mp2);
        if (msg != WM_CLOSE) {
            return MRFROMSHORT(TRUE);
        }
        return nullptr;  // closing is the test's to decide
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY frameLogger(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (logged(msg)) {
        gLog.record(hwnd, msg, mp1, mp2);
        if (msg == WM_CLOSE) {
            return nullptr;  // the default would end the test's message loop
        }
    }
    return gFrameProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY dialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (logged(msg)) {
        gLog.record(hwnd, msg, mp1, mp2);
    }
    if (msg == WM_INITDLG && gInModal) {
        WinPostMsg(hwnd, UM_RUN, nullptr, nullptr);
    } else if (msg == UM_RUN) {
        gInModal(hwnd);
        if (WinIsWindowVisible(hwnd)) {
            WinDismissDlg(hwnd, DID_OK);
        }
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A modal loop on the test's thread keeps it from typing the keys that would
// end the loop: unless gone within 5 s, this ends it with a WM_QUIT.
class QuitIfStuck {
  public:
    explicit QuitIfStuck(HWND hwnd)
        : thread_([this, hwnd] {
              for (int i = 0; i < 100 && !done_; ++i) {
                  std::this_thread::sleep_for(50ms);
              }
              if (!done_) {
                  WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
              }
          }) {}
    ~QuitIfStuck() {
        done_ = true;
        thread_.join();
    }
    QuitIfStuck(const QuitIfStuck&) = delete;
    QuitIfStuck& operator=(const QuitIfStuck&) = delete;

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class TopLevelWindows : public xtest::X11Desktop {
  protected:
    static void SetUpTestSuite() {
        X11Desktop::SetUpTestSuite();
        PmRegisterResources(kTestModule, kModuleResources, std::size(kModuleResources));
        PmRegisterResources(NULLHANDLE, kProgramResources, std::size(kProgramResources));
        WinRegisterClass(hab(), "TopLevelClient", clientProc, 0, 0);
    }
    void SetUp() override {
        gLog = testsupport::MessageLog{};
        gInModal = nullptr;
        d_ = client().display();
        screenHeight_ = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    }
    void TearDown() override {
        for (HWND hwnd : windows_) {
            WinDestroyWindow(hwnd);
        }
        // Until the manager has let them go: a frame of its own left on the
        // screen a moment longer would take the next test's clicks.
        EXPECT_TRUE(pumpUntil([&] {
            for (::Window w : client().clientList()) {
                if (client().pidOf(w) == ::getpid()) {
                    return false;
                }
            }
            return true;
        }));
        gInModal = nullptr;
    }

    // A frame with a client, shown at (x, y, cx, cy) of the platform.
    HWND frame(PCSZ title, LONG x, LONG y, LONG cx, LONG cy, ULONG more = 0, HMODULE hmod = kTestModule,
               ULONG id = kIconId) {
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | more;
        HWND client = NULLHANDLE;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TopLevelClient", title, 0, hmod, id, &client);
        EXPECT_NE(f, NULLHANDLE);
        windows_.push_back(f);
        WinSetWindowPos(f, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        return f;
    }
    static HWND clientOf(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }

    // The managed X window of ours with this (UTF-8) title, once there.
    ::Window managed(const std::string& utf8Title) {
        ::Window found = None;
        pumpUntil([&] {
            for (::Window w : client().clientList()) {
                if (client().pidOf(w) == ::getpid() && client().title(w) == utf8Title) {
                    found = w;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Without a manager: the child of the root of ours with this title.
    ::Window rootChildTitled(const std::string& utf8Title) {
        ::Window found = None;
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d_, client().root(), &root, &parent, &children, &count) == 0) {
            return None;
        }
        for (unsigned i = 0; i < count; ++i) {
            if (client().pidOf(children[i]) == ::getpid() && client().title(children[i]) == utf8Title) {
                found = children[i];
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }
    // The viewable override-redirect windows of ours: the menu pop-ups.
    std::vector<::Window> overrideRedirect() {
        std::vector<::Window> out;
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d_, client().root(), &root, &parent, &children, &count) == 0) {
            return out;
        }
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d_, children[i], &a) != 0 && a.override_redirect &&
                a.map_state == IsViewable && client().pidOf(children[i]) == ::getpid()) {
                out.push_back(children[i]);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return out;
    }

    Atom atom(const char* name) const { return XInternAtom(d_, name, False); }
    std::vector<unsigned long> longs(::Window w, const char* name) const { return client().longs(w, name); }
    bool hasAtom(::Window w, const char* property, const char* value) const {
        auto v = longs(w, property);
        return std::find(v.begin(), v.end(), atom(value)) != v.end();
    }
    // _NET_WM_NAME, only when it is UTF8_STRING.
    std::string netWmName(::Window w) const {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(d_, w, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &actual,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (actual == atom("UTF8_STRING") && format == 8) {
                out.assign(reinterpret_cast<char*>(data), count);
            }
            XFree(data);
        }
        return out;
    }
    std::pair<std::string, std::string> wmClass(::Window w) const {
        XClassHint hint{};
        std::pair<std::string, std::string> out;
        if (XGetClassHint(d_, w, &hint) != 0) {
            out = {hint.res_name != nullptr ? hint.res_name : "",
                   hint.res_class != nullptr ? hint.res_class : ""};
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        return out;
    }

    // Where X has a window: root-relative, and the platform's way up.
    xtest::Client::Geometry geometry(::Window w) { return client().geometry(w); }
    static SWP pos(HWND hwnd) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }
    bool standsAt(::Window w, LONG x, LONG y, LONG cx, LONG cy) {
        auto g = geometry(w);
        return g.x == x && g.y == screenHeight_ - y - cy && g.width == cx && g.height == cy;
    }
    // X and the platform agree where the window is, or a click would land
    // in the wrong place.
    bool settlesAt(::Window w, HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
        return pumpUntil([&] { return standsAt(w, x, y, cx, cy) && isAt(hwnd, x, y, cx, cy); });
    }
    static bool isAt(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
        SWP s = pos(hwnd);
        return s.x == x && s.y == y && s.cx == cx && s.cy == cy;
    }
    std::string describe(::Window w, HWND hwnd) {
        auto g = geometry(w);
        SWP s = pos(hwnd);
        return "X has " + std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) +
               "x" + std::to_string(g.height) + "; the platform " + std::to_string(s.x) + "," +
               std::to_string(s.y) + " " + std::to_string(s.cx) + "x" + std::to_string(s.cy);
    }

    // The mouse through XTEST at a point of the screen (the platform's way up).
    void moveTo(LONG x, LONG y) {
        XTestFakeMotionEvent(d_, DefaultScreen(d_), static_cast<int>(x),
                             static_cast<int>(screenHeight_ - 1 - y), CurrentTime);
        XSync(d_, False);
    }
    void button(unsigned b, bool down) {
        XTestFakeButtonEvent(d_, b, down ? True : False, CurrentTime);
        XSync(d_, False);
    }
    void clickAt(LONG x, LONG y) {
        moveTo(x, y);
        button(1, true);
        button(1, false);
    }
    // A point of a window in screen coordinates.
    static POINTL onScreen(HWND hwnd, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    static size_t countOf(ULONG msg) {
        const auto& e = gLog.entries();
        return static_cast<size_t>(
            std::count_if(e.begin(), e.end(), [&](const testsupport::LoggedMsg& m) { return m.msg == msg; }));
    }

    ::Display* d_ = nullptr;
    LONG screenHeight_ = 0;
    std::vector<HWND> windows_;
};

TEST_F(TopLevelWindows, AFrameNamesItselfAndAsksForNoDecoration) {
    HWND f = frame(kGruesse850, 100, 100, 300, 200, FCF_ICON);
    ::Window w = managed(kGruesseUtf8);
    ASSERT_NE(w, None) << "no managed window with the UTF-8 title";
    EXPECT_EQ(netWmName(w), kGruesseUtf8);
    EXPECT_EQ(client().wmName(w), kGruesseUtf8) << "WM_NAME for the tools that read only that";
    auto [name, cls] = wmClass(w);
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(cls.empty());
    EXPECT_EQ(longs(w, "_NET_WM_PID"), std::vector<unsigned long>{static_cast<unsigned long>(::getpid())});
    EXPECT_EQ(longs(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    EXPECT_TRUE(longs(w, "WM_TRANSIENT_FOR").empty());
    EXPECT_TRUE(hasAtom(w, "WM_PROTOCOLS", "WM_DELETE_WINDOW"));
    auto motif = longs(w, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_TRUE(motif[0] & 2) << "the decorations field is given";
    EXPECT_EQ(motif[2], 0u) << "and is none";
    // The manager took it so: it draws no frame around the window.
    EXPECT_TRUE(pumpUntil([&] {
        return longs(w, "_NET_FRAME_EXTENTS") == std::vector<unsigned long>{0, 0, 0, 0};
    })) << "frame extents "
        << longs(w, "_NET_FRAME_EXTENTS").size();
    XWindowAttributes a{};
    XGetWindowAttributes(d_, w, &a);
    EXPECT_FALSE(a.override_redirect);

    // The title follows the window's text.
    ASSERT_TRUE(WinSetWindowText(f, kStrasse850));
    EXPECT_TRUE(pumpUntil([&] { return netWmName(w) == kStrasseUtf8; })) << netWmName(w);
    EXPECT_EQ(client().wmName(w), kStrasseUtf8);
    EXPECT_EQ(client().title(w), kStrasseUtf8);
}

// The manager lists our frame's X window among its clients, and the switch
// list still holds the frame once: its own entry, not a host window for it.
TEST_F(TopLevelWindows, OurFrameIsInTheSwitchListOnceThoughTheManagerListsIt) {
    HWND f = frame("Listed once", 100, 100, 300, 200, FCF_TASKLIST);
    ASSERT_NE(managed("Listed once"), None);
    pumpUntil([] { return false; }, 300ms);  // the mirror hears of the manager's list
    std::vector<xtest::SwitchItem> listed;
    for (const auto& item : switchList()) {
        if (item.title == "Listed once") {
            listed.push_back(item);
        }
    }
    ASSERT_EQ(listed.size(), 1u) << describeSwitchList();
    EXPECT_EQ(listed[0].hwnd, f);
}

TEST_F(TopLevelWindows, AFramesIconIsItsNetWmIcon) {
    // From the frame's own module and from the program's resources alike.
    const struct {
        const char* title;
        HMODULE hmod;
        ULONG id;
    } cases[] = {{"Module icon", kTestModule, kIconId}, {"Program icon", NULLHANDLE, kProgramIconId}};
    for (const auto& c : cases) {
        frame(c.title, 200, 200, 200, 150, FCF_ICON, c.hmod, c.id);
        ::Window w = managed(c.title);
        ASSERT_NE(w, None) << c.title;
        EXPECT_TRUE(pumpUntil([&] { return !longs(w, "_NET_WM_ICON").empty(); }, 1s)) << c.title;
        auto icon = longs(w, "_NET_WM_ICON");
        EXPECT_EQ(icon, kIconProperty) << c.title << ": " << icon.size() << " longs";
    }
}

TEST_F(TopLevelWindows, AnOwnedDialogIsTransientForItsOwnersWindow) {
    HWND f = frame("Dialog owner", 100, 100, 400, 300);
    ::Window owner = managed("Dialog owner");
    ASSERT_NE(owner, None);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, clientOf(f), dialogProc, kTestModule, kDialogId, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    windows_.insert(windows_.begin(), dlg);
    ::Window w = managed("Owned \xc3\xa4");
    ASSERT_NE(w, None);
    EXPECT_EQ(longs(w, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{owner});
    EXPECT_EQ(longs(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_EQ(longs(w, "_NET_WM_PID"), std::vector<unsigned long>{static_cast<unsigned long>(::getpid())});
    EXPECT_EQ(wmClass(w), wmClass(owner)) << "one program, one class";
    auto motif = longs(w, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[2], 0u);
    SWP s = pos(dlg);
    EXPECT_TRUE(pumpUntil([&] { return standsAt(w, s.x, s.y, s.cx, s.cy); })) << describe(w, dlg);
}

TEST_F(TopLevelWindows, AMenuPopUpIsOverrideRedirectAndPlacedByUs) {
    HWND f = frame("Menu owner", 100, 200, 400, 300, FCF_MENU, kTestModule, kMenuId);
    ASSERT_NE(managed("Menu owner"), None);
    ASSERT_TRUE(overrideRedirect().empty());
    HWND bar = WinWindowFromID(f, FID_MENU);
    ASSERT_NE(bar, NULLHANDLE);
    WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(10, FALSE), nullptr);
    WinSendMsg(bar, MM_STARTMENUMODE, MPFROMSHORT(TRUE), nullptr);
    std::vector<::Window> popups;
    ASSERT_TRUE(pumpUntil([&] { return (popups = overrideRedirect()).size() == 1; }))
        << popups.size() << " pop-ups viewable";
    ::Window w = popups.front();
    EXPECT_EQ(longs(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")});
    auto list = client().clientList();
    EXPECT_EQ(std::find(list.begin(), list.end(), w), list.end()) << "the manager leaves it alone";
    // It stands where the platform has the pop-up.
    HWND popup = WinQueryFocus(HWND_DESKTOP);  // an open pop-up has the focus
    ASSERT_NE(popup, NULLHANDLE);
    SWP s = pos(popup);
    EXPECT_TRUE(standsAt(w, s.x, s.y, s.cx, s.cy)) << describe(w, popup);
    // Menu mode ends: the pop-up goes.
    WinSendMsg(bar, MM_ENDMENUMODE, MPFROMSHORT(TRUE), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return overrideRedirect().empty(); }));
}

TEST_F(TopLevelWindows, TheManagersCloseButtonClosesLikeTheSystemMenu) {
    // As the manager sends it: WM_PROTOCOLS with WM_DELETE_WINDOW to the
    // window itself.
    auto deleteWindow = [&](::Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, w, False, NoEventMask, &e);
        XSync(d_, False);
    };
    HWND f = frame("Close me", 100, 100, 300, 200);
    gFrameProc = WinSubclassWindow(f, frameLogger);
    ::Window w = managed("Close me");
    ASSERT_NE(w, None);
    gLog.bind(1, f);
    gLog.bind(2, clientOf(f));
    gLog.only({WM_CLOSE});
    deleteWindow(w);
    ASSERT_TRUE(pumpUntil([] { return !gLog.entries().empty(); }));
    pumpUntil([] { return false; }, 100ms);
    // Where the system menu's Close sends it: the client decides.
    EXPECT_SEQUENCE(gLog, {WM_CLOSE, kPosted, 2});
    EXPECT_TRUE(WinIsWindow(hab(), f)) << "the window decides; nothing else closes it";

    // A dialog without a client: its own default handling dismisses it.
    ULONG result = 0;
    gInModal = [&](HWND dlg) {
        ::Window dw = managed("Modal");
        ASSERT_NE(dw, None);
        deleteWindow(dw);
        pumpUntil([&] { return !WinIsWindowVisible(dlg); });
    };
    result = WinDlgBox(HWND_DESKTOP, clientOf(f), dialogProc, kTestModule, kModalId, nullptr);
    EXPECT_EQ(result, ULONG{DID_CANCEL});
}

TEST_F(TopLevelWindows, PlacementRunsUpFromTheLowerLeftOfTheScreen) {
    const LONG top = screenHeight_;
    const LONG right = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const struct {
        LONG x, y, cx, cy;
    } cases[] = {
        {0, 0, 200, 150},                    // the lower left corner: X's bottom
        {right - 180, top - 100, 180, 100},  // the upper right: X's top
        {300, 250, 250, 120},
        {17, 333, 301, 199},
    };
    HWND f = frame("Placed", cases[0].x, cases[0].y, cases[0].cx, cases[0].cy);
    ::Window w = managed("Placed");
    ASSERT_NE(w, None);
    for (const auto& c : cases) {
        WinSetWindowPos(f, NULLHANDLE, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
        EXPECT_TRUE(pumpUntil([&] { return standsAt(w, c.x, c.y, c.cx, c.cy); }, 2s))
            << c.x << "," << c.y << " " << c.cx << "x" << c.cy << ": " << describe(w, f);
        // What the manager reports back changes nothing.
        pumpUntil([] { return false; }, 50ms);
        EXPECT_TRUE(isAt(f, c.x, c.y, c.cx, c.cy)) << describe(w, f);
    }
}

TEST_F(TopLevelWindows, MovesAndSizesByTheManagerReachThePlatform) {
    HWND f = frame("Moved", 100, 100, 300, 200);
    ::Window w = managed("Moved");
    ASSERT_NE(w, None);
    ASSERT_TRUE(pumpUntil([&] { return standsAt(w, 100, 100, 300, 200); })) << describe(w, f);
    // A move as a user's tool asks for it: the request goes to the manager.
    XMoveWindow(d_, w, 150, 60);
    XSync(d_, False);
    EXPECT_TRUE(pumpUntil([&] { return isAt(f, 150, screenHeight_ - 60 - 200, 300, 200); }))
        << describe(w, f);
    // A move and size as a pager asks for it.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_MOVERESIZE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = NorthWestGravity | 0xF << 8 | 2 << 12;  // x, y, width and height; from a pager
    e.xclient.data.l[1] = 220;
    e.xclient.data.l[2] = 140;
    e.xclient.data.l[3] = 360;
    e.xclient.data.l[4] = 250;
    XSendEvent(d_, client().root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d_, False);
    EXPECT_TRUE(pumpUntil([&] { return isAt(f, 220, screenHeight_ - 140 - 250, 360, 250); }))
        << describe(w, f);
    // The frame laid its client out again in the new size.
    SWP c = pos(clientOf(f));
    EXPECT_GT(c.cx, 300) << "client " << c.cx << "x" << c.cy;
    EXPECT_GT(c.cy, 200);
    EXPECT_LE(c.cx, 360);
    EXPECT_LE(c.cy, 250);
}

TEST_F(TopLevelWindows, DraggingTheTitleBarMovesTheFrameThroughTheManager) {
    HWND f = frame("Dragged", 200, 200, 300, 200);
    ::Window w = managed("Dragged");
    ASSERT_NE(w, None);
    ASSERT_TRUE(settlesAt(w, f, 200, 200, 300, 200)) << describe(w, f);
    HWND title = WinWindowFromID(f, FID_TITLEBAR);
    ASSERT_NE(title, NULLHANDLE);
    SWP t = pos(title);
    POINTL start = onScreen(title, t.cx / 2, t.cy / 2);
    moveTo(start.x, start.y);
    button(1, true);
    // The press reaches the presenter, which hands the drag to the manager.
    pumpUntil([] { return false; }, 300ms);
    for (int step = 1; step <= 6; ++step) {
        moveTo(start.x + 10 * step, start.y - 5 * step);
        pumpUntil([] { return false; }, 30ms);
    }
    button(1, false);
    EXPECT_TRUE(pumpUntil([&] { return standsAt(w, 260, 170, 300, 200) && isAt(f, 260, 170, 300, 200); }))
        << describe(w, f);
}

TEST_F(TopLevelWindows, DraggingTheSizeBorderSizesTheFrameThroughTheManager) {
    HWND f = frame("Sized", 200, 200, 300, 200);
    ::Window w = managed("Sized");
    ASSERT_NE(w, None);
    ASSERT_TRUE(settlesAt(w, f, 200, 200, 300, 200)) << describe(w, f);
    // The right border, halfway up, pulled 40 pixels to the right.
    POINTL start = onScreen(f, 298, 100);
    moveTo(start.x, start.y);
    button(1, true);
    pumpUntil([] { return false; }, 300ms);
    for (int step = 1; step <= 4; ++step) {
        moveTo(start.x + 10 * step, start.y);
        pumpUntil([] { return false; }, 30ms);
    }
    button(1, false);
    EXPECT_TRUE(pumpUntil([&] { return standsAt(w, 200, 200, 340, 200) && isAt(f, 200, 200, 340, 200); }))
        << describe(w, f);
}

TEST_F(TopLevelWindows, MoveAndSizeChosenFromTheSystemMenuByKeysAreTheManagers) {
    // Shift+Esc opens the system menu (the manager keeps Alt+Space for its
    // own), the item's letter chooses, and the manager's keyboard move or
    // size takes the arrows until Enter keeps or Esc drops it.
    const struct {
        const char* what;
        const char* item;
        const char* last;
        int grows;  // +1: the arrows move it right and down, or make it wider (the manager
                    // takes the first arrow for the edge to size)
    } cases[] = {
        {"Move, then Enter", "m", "Return", +1},
        {"Size, then Enter", "s", "Return", +1},
        {"Move, then Esc", "m", "Escape", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND f = frame(c.what, 200, 200, 300, 200, FCF_SYSMENU);
        ::Window w = managed(c.what);
        ASSERT_NE(w, None);
        ASSERT_TRUE(settlesAt(w, f, 200, 200, 300, 200)) << describe(w, f);
        ASSERT_TRUE(pumpUntil([&] { return client().activeWindow() == w; }));
        client().key("shift+Escape");
        ASSERT_TRUE(pumpUntil([&] { return !overrideRedirect().empty(); })) << "the system menu's pop-up";
        // Were the platform's own loop to take the keys instead, it would
        // keep this thread, which types them: a WM_QUIT ends it.
        QuitIfStuck guard(f);
        client().key(c.item);
        pumpUntil([] { return false; }, 300ms);
        // The manager holds the keyboard for its move or size.
        const int grab = XGrabKeyboard(d_, client().root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grab == GrabSuccess) {
            XUngrabKeyboard(d_, CurrentTime);
        }
        EXPECT_EQ(grab, AlreadyGrabbed);
        for (const char* arrow : {"Right", "Right", "Down"}) {
            client().key(arrow);
            pumpUntil([] { return false; }, 50ms);
        }
        client().key(c.last);
        const auto g = geometry(w);
        const bool size = c.item[0] == 's';
        EXPECT_TRUE(pumpUntil([&] {
            const auto now = geometry(w);
            const bool moved = size ? now.width > 300 && now.x == g.x && now.y == g.y
                                    : now.x > 200 && now.y > screenHeight_ - 200 - 200 && now.width == 300;
            return (c.grows > 0 ? moved : standsAt(w, 200, 200, 300, 200)) &&
                   isAt(f, now.x, screenHeight_ - now.y - now.height, now.width, now.height);
        })) << describe(w, f);
        if (c.grows == 0) {
            // Dropped: it stays where it was a while later too.
            pumpUntil([] { return false; }, 200ms);
            EXPECT_TRUE(standsAt(w, 200, 200, 300, 200) && isAt(f, 200, 200, 300, 200)) << describe(w, f);
        }
        WinDestroyWindow(f);
    }
}

TEST_F(TopLevelWindows, MoveAndSizeChosenFromTheSystemMenuByThePointerFollowThePointerUntilAClick) {
    // The pointer goes 40 pixels right and 20 down; Size pulls the lower
    // right corner.
    const struct {
        const char* title;
        USHORT command;
        LONG x, y, cx, cy;
    } cases[] = {
        {"Pointer moved", SC_MOVE, 240, 180, 300, 200},
        {"Pointer sized", SC_SIZE, 200, 180, 340, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HWND f = frame(c.title, 200, 200, 300, 200, FCF_SYSMENU);
        ::Window w = managed(c.title);
        ASSERT_NE(w, None);
        ASSERT_TRUE(settlesAt(w, f, 200, 200, 300, 200)) << describe(w, f);
        HWND sysMenu = WinWindowFromID(f, FID_SYSMENU);
        SWP b = pos(sysMenu);
        POINTL button = onScreen(sysMenu, b.cx / 2, b.cy / 2);
        clickAt(button.x, button.y);
        ASSERT_TRUE(pumpUntil([&] { return !overrideRedirect().empty(); })) << "the system menu's pop-up";
        // The item, where the pop-up itself says it is; the open pop-up has
        // the focus.
        HWND popup = WinQueryFocus(HWND_DESKTOP);
        ASSERT_NE(popup, NULLHANDLE);
        RECTL item{};
        ASSERT_TRUE(WinSendMsg(popup, MM_QUERYITEMRECT, MPFROM2SHORT(c.command, FALSE), MPFROMP(&item)));
        POINTL at = onScreen(popup, (item.xLeft + item.xRight) / 2, (item.yBottom + item.yTop) / 2);
        QuitIfStuck guard(f);  // as in the keyboard's case
        clickAt(at.x, at.y);
        pumpUntil([] { return false; }, 300ms);
        // The manager moves or sizes the frame with the pointer; a click drops it.
        for (int step = 1; step <= 4; ++step) {
            moveTo(at.x + 10 * step, at.y - 5 * step);
            pumpUntil([] { return false; }, 30ms);
        }
        clickAt(at.x + 40, at.y - 20);
        EXPECT_TRUE(pumpUntil([&] {
            return standsAt(w, c.x, c.y, c.cx, c.cy) && isAt(f, c.x, c.y, c.cx, c.cy);
        })) << describe(w, f);
        WinDestroyWindow(f);
    }
}

TEST_F(TopLevelWindows, WithoutAManagerMoveAndSizeFromTheSystemMenuAreOurs) {
    server().stopWindowManager();
    struct Restart {
        ~Restart() { EXPECT_TRUE(server().startWindowManager()); }
    } restart;
    HWND f = frame("Moved alone", 200, 200, 300, 200, FCF_SYSMENU);
    ::Window w = None;
    ASSERT_TRUE(pumpUntil([&] { return (w = rootChildTitled("Moved alone")) != None; }));
    ASSERT_TRUE(settlesAt(w, f, 200, 200, 300, 200)) << describe(w, f);
    // Without a manager the keys go where the pointer is.
    POINTL inside = onScreen(clientOf(f), 150, 80);
    moveTo(inside.x, inside.y);
    // The platform's own loop: 8 pixels an arrow, Enter keeps.
    const struct {
        const char* item;
        LONG x, y, cx, cy;
    } steps[] = {{"m", 216, 192, 300, 200}, {"s", 216, 184, 316, 208}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item);
        client().key("shift+Escape");
        ASSERT_TRUE(pumpUntil([&] { return !overrideRedirect().empty(); })) << "the system menu's pop-up";
        // Typed ahead: the loop runs on this thread, which cannot type
        // while it runs. Should it miss the Enter, a WM_QUIT ends it.
        for (const char* key : {step.item, "Right", "Right", "Down", "Return"}) {
            client().key(key);
        }
        QuitIfStuck guard(f);
        EXPECT_TRUE(settlesAt(w, f, step.x, step.y, step.cx, step.cy)) << describe(w, f);
    }
}

TEST_F(TopLevelWindows, WithoutAManagerTheDragIsOurs) {
    server().stopWindowManager();
    struct Restart {
        ~Restart() { EXPECT_TRUE(server().startWindowManager()); }
    } restart;
    HWND f = frame("Dragged alone", 200, 200, 300, 200);
    ::Window w = None;
    ASSERT_TRUE(pumpUntil([&] { return (w = rootChildTitled("Dragged alone")) != None; }));
    ASSERT_TRUE(settlesAt(w, f, 200, 200, 300, 200)) << describe(w, f);
    // Where the drag starts (the frame's own coordinates), how far it goes
    // (the platform's way up), and where the frame is after it.
    const struct {
        const char* what;
        LONG fromX, fromY, dx, dy;
        LONG x, y, cx, cy;
    } drags[] = {
        {"the title bar", 150, 190, 60, -30, 260, 170, 300, 200},
        {"the right border", 298, 100, 40, 0, 260, 170, 340, 200},
        {"the top border", 150, 198, 0, 25, 260, 170, 340, 225},
        {"the lower left corner", 1, 1, -20, -10, 240, 160, 360, 235},
    };
    for (const auto& d : drags) {
        POINTL start = onScreen(f, d.fromX, d.fromY);
        moveTo(start.x, start.y);
        button(1, true);
        pumpUntil([] { return false; }, 50ms);
        for (int step = 1; step <= 5; ++step) {
            moveTo(start.x + d.dx * step / 5, start.y + d.dy * step / 5);
            pumpUntil([] { return false; }, 20ms);
        }
        button(1, false);
        EXPECT_TRUE(settlesAt(w, f, d.x, d.y, d.cx, d.cy)) << d.what << ": " << describe(w, f);
        pumpUntil([] { return false; }, 50ms);
    }
    // The drag ended with the release: the pointer moves on, the frame stays.
    moveTo(500, 500);
    pumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(isAt(f, 240, 160, 360, 235)) << describe(w, f);
}

TEST_F(TopLevelWindows, ClicksArriveAtTheirWindowCountedUpFromItsLowerLeft) {
    HWND f = frame("Clicked", 150, 150, 300, 200);
    HWND c = clientOf(f);
    ::Window w = managed("Clicked");
    ASSERT_NE(w, None);
    ASSERT_TRUE(settlesAt(w, f, 150, 150, 300, 200)) << describe(w, f);
    pumpUntil([] { return false; }, 100ms);
    ASSERT_TRUE(standsAt(w, 150, 150, 300, 200) && isAt(f, 150, 150, 300, 200)) << describe(w, f);
    gLog.bind(1, c);
    SWP cs = pos(c);
    const struct { LONG x, y; } points[] = {{0, 0}, {cs.cx - 1, cs.cy - 1}, {cs.cx / 2, 3}, {5, cs.cy - 2}};
    ULONG dblclk = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
    for (const auto& p : points) {
        gLog.clear();
        // Far enough apart that no two make a double click.
        pumpUntil([] { return false; }, std::chrono::milliseconds(dblclk + 50));
        POINTL s = onScreen(c, p.x, p.y);
        clickAt(s.x, s.y);
        ASSERT_TRUE(pumpUntil([] { return countOf(WM_BUTTON1UP) == 1; }))
            << p.x << "," << p.y << ": " << gLog.entries().size() << " logged";
        const ULONG at = LONGFROMMP(MPFROM2SHORT(p.x, p.y));
        EXPECT_SEQUENCE(gLog, {WM_BUTTON1DOWN, kPosted, 1, true, at, 0},
                        {WM_BUTTON1UP, kPosted, 1, true, at, 0});
    }
    // Button 2 is the right one.
    gLog.clear();
    POINTL s = onScreen(c, 40, 30);
    moveTo(s.x, s.y);
    button(3, true);
    button(3, false);
    ASSERT_TRUE(pumpUntil([] { return countOf(WM_BUTTON2UP) == 1; }));
    EXPECT_SEQUENCE(gLog, {WM_BUTTON2DOWN, kPosted, 1, true, LONGFROMMP(MPFROM2SHORT(40, 30)), 0},
                    {WM_BUTTON2UP, kPosted, 1, true, LONGFROMMP(MPFROM2SHORT(40, 30)), 0});
}

TEST_F(TopLevelWindows, TwoClicksWithinTheDoubleClickTimeAreADoubleClick) {
    // The presenter's own count, without the manager's button grabs in
    // between: under load openbox was seen to keep one click of a quick
    // pair to itself, which never reached the window.
    server().stopWindowManager();
    struct Restart {
        ~Restart() { EXPECT_TRUE(server().startWindowManager()); }
    } restart;
    HWND f = frame("Double", 150, 150, 300, 200);
    HWND c = clientOf(f);
    ::Window w = None;
    ASSERT_TRUE(pumpUntil([&] { return (w = rootChildTitled("Double")) != None; }));
    ASSERT_TRUE(settlesAt(w, f, 150, 150, 300, 200)) << describe(w, f);
    gLog.bind(1, c);
    const POINTL s = onScreen(c, 50, 50);
    const auto dblclk = std::chrono::milliseconds(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
    // Two clicks at once, then a third: a double click, and a new single
    // click after it rather than another double.
    clickAt(s.x, s.y);
    clickAt(s.x, s.y);
    clickAt(s.x, s.y);
    pumpUntil([] { return countOf(WM_BUTTON1UP) == 3; });
    EXPECT_SEQUENCE(gLog, {WM_BUTTON1DOWN, kPosted, 1}, {WM_BUTTON1UP, kPosted, 1},
                    {WM_BUTTON1DBLCLK, kPosted, 1}, {WM_BUTTON1UP, kPosted, 1}, {WM_BUTTON1DOWN, kPosted, 1},
                    {WM_BUTTON1UP, kPosted, 1});
    // Further apart than the double-click time: two single clicks.
    pumpUntil([] { return false; }, dblclk + 50ms);
    gLog.clear();
    clickAt(s.x, s.y);
    pumpUntil([] { return countOf(WM_BUTTON1UP) == 1; });
    pumpUntil([] { return false; }, dblclk + 50ms);
    clickAt(s.x, s.y);
    pumpUntil([] { return countOf(WM_BUTTON1UP) == 2; });
    EXPECT_SEQUENCE(gLog, {WM_BUTTON1DOWN, kPosted, 1}, {WM_BUTTON1UP, kPosted, 1},
                    {WM_BUTTON1DOWN, kPosted, 1}, {WM_BUTTON1UP, kPosted, 1});
    // Two clicks in time but apart on the screen: two single clicks.
    pumpUntil([] { return false; }, dblclk + 50ms);
    gLog.clear();
    clickAt(s.x, s.y);
    clickAt(s.x + 30, s.y);
    pumpUntil([] { return countOf(WM_BUTTON1UP) == 2; });
    EXPECT_SEQUENCE(gLog, {WM_BUTTON1DOWN, kPosted, 1}, {WM_BUTTON1UP, kPosted, 1},
                    {WM_BUTTON1DOWN, kPosted, 1}, {WM_BUTTON1UP, kPosted, 1});
}

TEST_F(TopLevelWindows, TheDisabledOwnerOfAModalDialogTakesNoClick) {
    HWND f = frame("Modal owner", 50, 300, 300, 200);
    gFrameProc = WinSubclassWindow(f, frameLogger);
    HWND c = clientOf(f);
    ::Window w = managed("Modal owner");
    ASSERT_NE(w, None);
    ASSERT_TRUE(settlesAt(w, f, 50, 300, 300, 200)) << describe(w, f);
    gLog.bind(1, f);
    gLog.bind(2, c);
    bool ownerEnabled = true;
    HWND active = NULLHANDLE;
    gInModal = [&](HWND dlg) {
        gLog.bind(3, dlg);
        WinSetWindowPos(dlg, NULLHANDLE, 600, 100, 200, 120, SWP_MOVE | SWP_SIZE);
        ::Window dw = managed("Modal");
        ASSERT_NE(dw, None);
        ASSERT_TRUE(settlesAt(dw, dlg, 600, 100, 200, 120)) << describe(dw, dlg);
        ownerEnabled = WinIsWindowEnabled(f) != FALSE;
        gLog.clear();
        POINTL owner = onScreen(c, 100, 100);
        clickAt(owner.x, owner.y);
        POINTL title = onScreen(f, 150, 200 - 8);
        clickAt(title.x, title.y);
        // A click on the dialog afterwards: once it is there, the owner's
        // clicks have been handled too.
        pumpUntil([] { return false; }, 600ms);
        clickAt(650, 150);
        pumpUntil([] { return countOf(WM_BUTTON1UP) >= 1; });
        active = WinQueryActiveWindow(HWND_DESKTOP);
    };
    WinDlgBox(HWND_DESKTOP, c, dialogProc, kTestModule, kModalId, nullptr);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_SEQUENCE(gLog, {WM_BUTTON1DOWN, kPosted, 3}, {WM_BUTTON1UP, kPosted, 3});
    EXPECT_NE(active, f) << "the disabled owner was made active";
    EXPECT_TRUE(WinIsWindowEnabled(f)) << "enabled again once the dialog is dismissed";
}

TEST_F(TopLevelWindows, MinimisingIconifiesAndRestoringMapsAgain) {
    HWND f = frame("Minimised", 100, 100, 300, 200);
    ::Window w = managed("Minimised");
    ASSERT_NE(w, None);
    auto viewable = [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d_, w, &a) != 0 && a.map_state == IsViewable;
    };
    ASSERT_TRUE(pumpUntil(viewable));
    WinSetWindowPos(f, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_TRUE(pumpUntil([&] {
        return client().isIconic(w) && hasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN") && !viewable();
    }));
    WinSetWindowPos(f, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_TRUE(pumpUntil([&] {
        return viewable() && !client().isIconic(w) && !hasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
    }));
    EXPECT_TRUE(pumpUntil([&] { return standsAt(w, 100, 100, 300, 200); })) << describe(w, f);

    // The other way: the user minimises it through the manager, and a pager
    // brings it back.
    client().iconify(w);
    EXPECT_TRUE(pumpUntil([&] { return (WinQueryWindowULong(f, QWL_STYLE) & WS_MINIMIZED) != 0; }));
    client().activate(w);
    EXPECT_TRUE(
        pumpUntil([&] { return (WinQueryWindowULong(f, QWL_STYLE) & WS_MINIMIZED) == 0 && viewable(); }));
}

}  // namespace
