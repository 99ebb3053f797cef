// Message retrieval: what a post and a WinPeekMsg/WinDispatchMsg round trip
// costs, with no input hook and with the program's hook from hklhook.so
// installed on the system queue, as it is while the program runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "pm.h"
#include "pm/driver.h"

namespace {

// Answers messages from WM_USER up at once, so that the WM_USER + 7 posted by roundTrips costs
// next to nothing in the handler and the figure is that of the queue.
MRESULT EXPENTRY sinkProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER) {
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Desktop {
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND window = NULLHANDLE;
    HMODULE hmod = NULLHANDLE;
    PFN hook = nullptr;

    Desktop() {
        pm::driver::resetDesktop();  // the headless desktop, whatever DISPLAY says
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "BenchSink", sinkProc, 0, 0);
        // Neither visible nor of any size, so the window has nothing to paint and serves only as a
        // target for messages.
        window = WinCreateWindow(HWND_DESKTOP, "BenchSink", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                 nullptr, nullptr);
        char failName[256] = {};
        PFN setHwnd = nullptr;
        if (DosLoadModule(failName, sizeof failName, "hklhook", &hmod) != NO_ERROR ||
            DosQueryProcAddr(hmod, 1, "DLL_SetHwnd", &setHwnd) != NO_ERROR ||
            DosQueryProcAddr(hmod, 2, "DLL_Hook", &hook) != NO_ERROR) {
            std::fprintf(stderr, "bench_queue: cannot load hklhook (%s)\n", failName);
            std::exit(1);
        }
        // PFN is a generic pointer and must be cast to the function's real signature before the
        // call. This happens once, in the constructor, and so before any benchmark installs the
        // hook.
        reinterpret_cast<VOID(EXPENTRY*)(HWND, HWND)>(setHwnd)(HWND_DESKTOP, window);
    }
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

// Both benchmarks run this same loop, so the hook is what their figures differ by.
void roundTrips(benchmark::State& state) {
    Desktop& d = desktop();
    QMSG qmsg;
    for (auto _ : state) {
        WinPostMsg(d.window, WM_USER + 7, nullptr, nullptr);
        // No window and a range of 0 to 0 mean no filter: the next message is taken, whichever it
        // is.
        WinPeekMsg(d.hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE);
        WinDispatchMsg(d.hab, &qmsg);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RetrieveWithoutHook(benchmark::State& state) {
    roundTrips(state);
}

void BM_RetrieveWithProgramHook(benchmark::State& state) {
    Desktop& d = desktop();
    // NULLHANDLE in place of a queue names the system queue. Setting and releasing the hook lie
    // outside the timed loop.
    WinSetHook(d.hab, NULLHANDLE, HK_INPUT, d.hook, d.hmod);
    roundTrips(state);
    // Must match the WinSetHook call. The library may call a benchmark several times, and a hook
    // left behind would also be counted in later runs.
    WinReleaseHook(d.hab, NULLHANDLE, HK_INPUT, d.hook, d.hmod);
}

}  // namespace

BENCHMARK(BM_RetrieveWithoutHook);
BENCHMARK(BM_RetrieveWithProgramHook);
BENCHMARK_MAIN();
