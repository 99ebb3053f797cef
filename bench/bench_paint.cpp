// Painting: a full repaint of the entry dialog and of a main window whose
// list box holds 1,000 rows, against repainting after one row changed (only
// its rectangle is invalid), and what a snapshot of the screen and a PNG of
// one window cost. Run from the build folder: bin/bench_paint.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "hkl.h"
#include "pm.h"
#include "pm/driver.h"

namespace {

// The list box is this window's one child: WM_CREATE makes it, and each WM_SIZE stretches it over
// the whole client area. Anything else takes the default handling.
MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            // Created with no size, because WM_SIZE gives it one. The id is what WM_SIZE and the
            // Desktop constructor later find it by.
            WinCreateWindow(hwnd, WC_LISTBOX, nullptr,
                            WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL | LS_NOADJUSTPOS, 0, 0, 0, 0, hwnd,
                            HWND_TOP, IDC_ENTRY_LISTBOX, nullptr, nullptr);
            // A char array rather than a pointer, so that sizeof counts the text with its
            // terminator: 7 characters and the zero make 8 bytes. The font is set on the client,
            // and the list box inherits it as a child.
            char font[] = "10.Helv";
            WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof font, font);
            // Zero lets the creation go on; a nonzero answer to WM_CREATE would make it fail.
            return nullptr;
        }
        case WM_SIZE: {
            SWP swp;
            WinQueryWindowPos(hwnd, &swp);
            // Without SWP_MOVE and SWP_ZORDER, the zeros for the position and HWND_TOP have no
            // effect: only the size changes, and the list stays at the corner where it was
            // created.
            WinSetWindowPos(WinWindowFromID(hwnd, IDC_ENTRY_LISTBOX), HWND_TOP, 0, 0, swp.cx, swp.cy,
                            SWP_SIZE | SWP_SHOW);
            return nullptr;
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

struct Desktop {
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND list = NULLHANDLE;
    HWND dialog = NULLHANDLE;

    Desktop() {
        pm::driver::resetDesktop();  // the headless desktop, whatever DISPLAY says
        hab = WinInitialize(0);
        // The thread needs its message queue before it can create a window, so this comes ahead of
        // the frame and the dialog.
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "BenchMain", clientProc, CS_SIZEREDRAW, 0);
        ULONG flags =
            FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_TASKLIST | FCF_ICON;
        HWND client = NULLHANDLE;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "BenchMain", "Quintelbarrow", 0,
                                   NULLHANDLE, ID_MAIN_WINDOW, &client);
        WinSetWindowPos(frame, HWND_TOP, 256, 256, 300, 189, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        // Looked up through the client, not the frame, since clientProc made the list box as the
        // client's child.
        list = WinWindowFromID(client, IDC_ENTRY_LISTBOX);
        for (int i = 0; i < 1000; ++i) {
            // Each row is appended at the end, so a row's index equals the number in its text:
            // index 3 reads "Entry number 3 of the list".
            std::string row = "Entry number " + std::to_string(i) + " of the list";
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row.c_str()));
        }
        // Index 2 is also where BM_MainWindowSelectionMoves starts from.
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_ENTRY, nullptr);
        // Paints what the set-up left invalid, so that this work does not fall into the first
        // timed pass of a benchmark.
        pm::driver::paintPending();
    }
};

// Built at the first call and then shared by every benchmark here, so changes made by one, such as
// a row's text or the selection, are still there for the next. Callers fetch it before their timed
// loop, which keeps the building out of the figures.
Desktop& desktop() {
    static Desktop d;
    return d;
}

void BM_EntryDialogFullRepaint(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state) {
        // A null rectangle means the whole window, and TRUE takes its child windows in as well.
        // WinUpdateWindow then paints before it returns, so no message loop is needed to have the
        // painting timed.
        WinInvalidateRect(d.dialog, nullptr, TRUE);
        WinUpdateWindow(d.dialog);
    }
}
BENCHMARK(BM_EntryDialogFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_MainWindowFullRepaint(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state) {
        WinInvalidateRect(d.frame, nullptr, TRUE);
        WinUpdateWindow(d.frame);
    }
}
BENCHMARK(BM_MainWindowFullRepaint)->Unit(benchmark::kMicrosecond);

// One visible row changes its text: only that row is painted again.
void BM_MainWindowOneRowChanged(benchmark::State& state) {
    Desktop& d = desktop();
    bool flip = false;
    for (auto _ : state) {
        // The text alternates between passes, "Changed row" first and "Entry number 3" next, so
        // that successive passes set a different text.
        flip = !flip;
        WinSendMsg(d.list, LM_SETITEMTEXT, MPFROMSHORT(3), MPFROMP(flip ? "Changed row" : "Entry number 3"));
        // Updating the frame also paints the invalid parts of its descendants, which is how the
        // list box's row gets painted from here.
        WinUpdateWindow(d.frame);
    }
}
BENCHMARK(BM_MainWindowOneRowChanged)->Unit(benchmark::kMicrosecond);

// The selection moves between two rows: both are painted again, nothing else.
void BM_MainWindowSelectionMoves(benchmark::State& state) {
    Desktop& d = desktop();
    SHORT row = 2;
    for (auto _ : state) {
        // From 2 the first pass selects row 4, the second row 2 again, and so on.
        row = row == 2 ? 4 : 2;
        WinSendMsg(d.list, LM_SELECTITEM, MPFROMSHORT(row), MPFROMSHORT(TRUE));
        WinUpdateWindow(d.frame);
    }
}
BENCHMARK(BM_MainWindowSelectionMoves)->Unit(benchmark::kMicrosecond);

void BM_ScreenImage(benchmark::State& state) {
    // Called for its effect alone: the windows must exist before there is a screen worth imaging.
    desktop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pm::driver::screenImage());
    }
}
BENCHMARK(BM_ScreenImage)->Unit(benchmark::kMicrosecond);

void BM_SnapshotScreenPng(benchmark::State& state) {
    desktop();
    std::string path = (std::filesystem::temp_directory_path() / "bench_paint_screen.png").string();
    for (auto _ : state) {
        // Each pass writes to the same path, so one file is left to remove, and that happens after
        // the timed loop.
        pm::driver::snapshotScreen(path);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SnapshotScreenPng)->Unit(benchmark::kMillisecond);

void BM_SnapshotEntryDialogPng(benchmark::State& state) {
    Desktop& d = desktop();
    std::string path = (std::filesystem::temp_directory_path() / "bench_paint_dialog.png").string();
    for (auto _ : state) {
        pm::driver::snapshotWindow(d.dialog, path);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SnapshotEntryDialogPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
