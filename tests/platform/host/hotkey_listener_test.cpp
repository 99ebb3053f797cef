// The hot-key socket's path taken by several programs at once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/hotkey_socket.h"

namespace {

using pm::host::HotKeyListener;

TEST(HotKeyListener, ProgramsTakingTheSocketAtOnceLeaveOneListeningAndTheOthersFindItTaken) {
    // Between one program's bind and its listen the path answers nobody,
    // which is what a socket left by a killed program looks like: another
    // program must not take that for a stale socket and replace it.
    char pattern[] = "/tmp/hkl-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string runtime = pattern;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    constexpr int kPrograms = 6;
    // The gap is a few microseconds wide: it takes hundreds of rounds to hit.
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::unique_ptr<HotKeyListener>> listeners(kPrograms);
        std::vector<HotKeyListener::Outcome> outcomes(kPrograms, HotKeyListener::Outcome::Unavailable);
        std::atomic<int> ready{0};
        std::vector<std::thread> programs;
        for (int i = 0; i < kPrograms; ++i) {
            programs.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < kPrograms) {
                    std::this_thread::yield();
                }
                listeners[i] = HotKeyListener::start(
                    "x11-:race", [](char) { return true; }, &outcomes[i]);
            });
        }
        for (std::thread& t : programs) {
            t.join();
        }
        int listening = 0;
        int taken = 0;
        for (int i = 0; i < kPrograms; ++i) {
            listening += outcomes[i] == HotKeyListener::Outcome::Listening && listeners[i] != nullptr;
            taken += outcomes[i] == HotKeyListener::Outcome::Taken && listeners[i] == nullptr;
        }
        EXPECT_EQ(listening, 1) << "round " << round;
        EXPECT_EQ(taken, kPrograms - 1) << "round " << round;
        if (listening != 1) {
            break;
        }
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace
