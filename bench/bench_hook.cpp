// DLL_Hook of the module hklhook.so, loaded as the program loads it: the cost
// that every retrieved message of the desktop pays, and the cost of a hot key.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "pm.h"
#include "pm/driver.h"

namespace {

using PFNSETHWND = VOID(EXPENTRY*)(HWND, HWND);

// The module, loaded once for all benchmarks of the run.
struct HookModule {
    HMODULE hmod = NULLHANDLE;
    PFNSETHWND setHwnd = nullptr;
    PFNINPUTHOOK hook = nullptr;

    HookModule() {
        char failName[256] = {};
        PFN setHwndPfn = nullptr;
        PFN hookPfn = nullptr;
        if (DosLoadModule(failName, sizeof failName, "hklhook", &hmod) != NO_ERROR ||
            DosQueryProcAddr(hmod, 1, "DLL_SetHwnd", &setHwndPfn) != NO_ERROR ||
            DosQueryProcAddr(hmod, 2, "DLL_Hook", &hookPfn) != NO_ERROR) {
            std::fprintf(stderr, "bench_hook: cannot load hklhook (%s)\n", failName);
            std::exit(1);
        }
        setHwnd = reinterpret_cast<PFNSETHWND>(setHwndPfn);
        hook = reinterpret_cast<PFNINPUTHOOK>(hookPfn);
    }
};

const HookModule& module() {
    static const HookModule loaded;
    return loaded;
}

QMSG message(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) {
    QMSG q{};
    q.hwnd = hwnd;
    q.msg = msg;
    q.mp1 = MPFROMLONG(mp1);
    q.mp2 = MPFROMLONG(mp2);
    return q;
}

constexpr ULONG CTRL_SHIFT_C_DOWN = KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL | 1 << 16 | 0x2E << 24;

void passes(benchmark::State& state, ULONG msg, ULONG mp1, ULONG mp2) {
    const PFNINPUTHOOK hook = module().hook;
    QMSG q = message(2, msg, mp1, mp2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&q);
        benchmark::DoNotOptimize(hook(1, &q));
    }
}

void BM_HookPassesMouseMove(benchmark::State& state) {
    passes(state, WM_MOUSEMOVE, 0x00100020, 0);
}
BENCHMARK(BM_HookPassesMouseMove);

void BM_HookPassesKeyUp(benchmark::State& state) {
    passes(state, WM_CHAR, CTRL_SHIFT_C_DOWN | KC_KEYUP, 'C');
}
BENCHMARK(BM_HookPassesKeyUp);

// A hot key: the hook posts UM_HOTKEY to a window on this thread's queue.
// The queue is emptied now and then, outside the timing.
void BM_HookConsumesHotKey(benchmark::State& state) {
    pm::driver::resetDesktop();  // the headless desktop, whatever DISPLAY says
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BenchHookWindow", WinDefWindowProc, 0, 0);
    const HWND notify = WinCreateWindow(HWND_OBJECT, "BenchHookWindow", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                        HWND_TOP, 1, nullptr, nullptr);
    if (notify == NULLHANDLE) {
        state.SkipWithError("no notification window");
        return;
    }
    module().setHwnd(HWND_DESKTOP, notify);
    const PFNINPUTHOOK hook = module().hook;
    QMSG q = message(2, WM_CHAR, CTRL_SHIFT_C_DOWN, 'C');
    QMSG posted{};
    int pending = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hook(hab, &q));
        if (++pending == 1024) {
            state.PauseTiming();
            while (WinPeekMsg(hab, &posted, NULLHANDLE, 0, 0, PM_REMOVE)) {
            }
            pending = 0;
            state.ResumeTiming();
        }
    }
    module().setHwnd(NULLHANDLE, NULLHANDLE);
    WinDestroyWindow(notify);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_HookConsumesHotKey);

}  // namespace

BENCHMARK_MAIN();
