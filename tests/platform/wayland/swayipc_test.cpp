// sway's IPC as the platform speaks it, against a stand-in server that can
// answer late or refuse: requests keep to their own answers, and a new set
// of hot keys that sway does not take leaves the keys bound before.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "fakeswayipc.h"
#include "presenter/wayland/swaybindings.h"
#include "presenter/wayland/swayipc.h"

namespace {

using namespace std::chrono_literals;
using pm::presenter::keys::HotCombination;
using pm::presenter::wayland::SwayBindings;
using pm::presenter::wayland::SwayIpc;
using swaytest::FakeSwayIpc;

// Later than the client waits for an answer.
constexpr auto kLate = 2600ms;

// The answer carries the payload it was asked with, so one that goes to the wrong request shows as
// a wrong string.
std::string echo(const std::string& payload) {
    return nlohmann::json{{"echo", payload}}.dump();
}

struct LateCase {
    const char* name;
    bool split;  // half the answer in time, the rest late
};

// gtest finds this by the argument's type and prints the case's name where it would otherwise dump
// the struct's bytes.
void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

class LateAnswer : public ::testing::TestWithParam<LateCase> {};

// The first request has to run out of time with no value. The two after it are answered at once
// and must each bring back their own text, whether the late answer comes whole or in halves.
TEST_P(LateAnswer, IsNeverTakenForTheNextRequestsAnswer) {
    const bool split = GetParam().split;
    FakeSwayIpc server([split](int connection, int request, std::uint32_t, const std::string& payload) {
        // Only the very first request is late. All others are answered at once on whatever
        // connection they come, so the test does not mind whether the client keeps its connection
        // or opens a new one.
        if (connection == 0 && request == 0) {
            return FakeSwayIpc::Reply{echo(payload), kLate, split};
        }
        return FakeSwayIpc::Reply{echo(payload)};
    });
    auto ipc = SwayIpc::connect(server.path());
    ASSERT_NE(ipc, nullptr);
    EXPECT_FALSE(ipc->request(SwayIpc::kGetTree, "first").has_value());
    // Two requests, because a client that is one answer behind would give "first" to "second" and
    // then "second" to "third".
    for (const char* next : {"second", "third"}) {
        auto answer = ipc->request(SwayIpc::kGetTree, next);
        ASSERT_TRUE(answer.has_value()) << next;
        EXPECT_EQ(answer->value("echo", ""), next);
    }
}

INSTANTIATE_TEST_SUITE_P(SwayIpc, LateAnswer,
                         ::testing::Values(LateCase{"Whole", false}, LateCase{"HalfInTime", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- the bindings -------------------------------------------------------------------------

HotCombination combination(const std::string& symName) {
    HotCombination c;
    c.symName = symName;
    // The letter's upper case: 'k' is 107, less 97 plus 65 gives 75, 'K'. This holds for the
    // lower-case letters a to z alone.
    c.press.ch = static_cast<USHORT>(symName[0] - 'a' + 'A');
    return c;
}

std::vector<HotCombination> combinations(const std::string& names) {
    std::vector<HotCombination> out;
    for (char n : names) {
        out.push_back(combination(std::string(1, n)));
    }
    return out;
}

// The reverse of combinations(), in the set's own order, so "ab" and "ba" compare as different.
std::string names(const std::vector<HotCombination>& set) {
    std::string out;
    for (const HotCombination& c : set) {
        out += c.symName;
    }
    return out;
}

// The key is named only within the command, as in "nop pmlinux-hotkey:k", so that text is what
// heard() has to go by.
nlohmann::json bindingEvent(const std::string& symName) {
    return {{"change", "run"}, {"binding", {{"command", "nop pmlinux-hotkey:" + symName}}}};
}

// sway as it answers a run of commands: each one's result, stopping at the
// first that fails; a binding of refused fails, and with silent the second
// run of binds is answered too late.
FakeSwayIpc::Reply answer(const std::string& payload, char refused, bool silent, int& bindRuns) {
    const bool binds = payload.starts_with("bindsym");
    // A run of unbinds stops at the first test and is not counted. Run 1 is the set bound at the
    // start, run 2 the change under test, so silent leaves the start alone.
    if (binds && ++bindRuns == 2 && silent) {
        return {"[]", kLate};
    }
    nlohmann::json results = nlohmann::json::array();
    std::size_t at = 0;
    while (at < payload.size()) {
        std::size_t end = payload.find(';', at);
        const std::string command =
            payload.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Past the semicolon, or to the end when there is none. "unbindsym Ctrl+Shift+c;" has it
        // at 22 of 23 characters, so the next start is 23 and the loop ends without an empty
        // command.
        at = end == std::string::npos ? payload.size() : end + 1;
        if (command.empty()) {
            continue;
        }
        // The space after the key makes the whole name match, not just its first letter. An
        // unbindsym does not start with bindsym, so giving a key back is not refused here.
        if (refused != 0 && command.starts_with("bindsym") &&
            command.find(std::string("Ctrl+Shift+") + refused + " ") != std::string::npos) {
            results.push_back({{"success", false}, {"parse_error", true}, {"error", "Unknown key"}});
            // What follows the failure gets no result: of binds for x and then c with x refused,
            // the answer holds one entry, and c was not run.
            break;
        }
        results.push_back({{"success", true}});
    }
    return {results.dump()};
}

struct ChangeCase {
    const char* name;
    std::string next;  // the new set, after "ab" was bound
    char refused;      // the key sway refuses to bind, or 0
    bool silent;       // sway answers the new binds too late
    bool ok;
    std::string bound;  // what is bound afterwards
    // The keys unbound after the change, in alphabetical order.
    std::string givenBack;
    std::string message;  // on standard error, empty for none
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class KeySetChange : public ::testing::TestWithParam<ChangeCase> {};

// Binds "ab", then asks for the next set and compares four things: what bind() returns, the keys
// it still hears, the unbinds that reached the server and the words on standard error.
TEST_P(KeySetChange, KeepsTheKeysBoundUnlessSwayTookTheWholeNewSet) {
    const ChangeCase& c = GetParam();
    int bindRuns = 0;
    // Both captures are references; bindRuns is declared before the server and so outlives it.
    FakeSwayIpc server([&c, &bindRuns](int, int, std::uint32_t, const std::string& payload) {
        return answer(payload, c.refused, c.silent, bindRuns);
    });
    auto ipc = SwayIpc::connect(server.path());
    ASSERT_NE(ipc, nullptr);
    SwayBindings bindings(*ipc);
    ASSERT_TRUE(bindings.bind(combinations("ab")));
    // Payloads from this index on belong to the change, which keeps the first bind out of the
    // search below.
    const std::size_t before = server.payloads().size();

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bindings.bind(combinations(c.next)), c.ok);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(names(bindings.bound()), c.bound);
    // These letters take in all keys of the cases, and y and z, which none of them binds.
    for (char k : std::string("abcxyz")) {
        const std::string key(1, k);
        EXPECT_EQ(bindings.heard(bindingEvent(key)).has_value(), c.bound.find(k) != std::string::npos) << key;
    }
    std::string givenBack;
    const auto payloads = server.payloads();
    for (std::size_t i = before; i < payloads.size(); ++i) {
        for (char k : std::string("abcxyz")) {
            if (payloads[i].find(std::string("unbindsym Ctrl+Shift+") + k + ";") != std::string::npos) {
                givenBack += k;
            }
        }
    }
    // The order in which keys are given back is left open; only which ones, and how often, counts.
    std::sort(givenBack.begin(), givenBack.end());
    EXPECT_EQ(givenBack, c.givenBack);
    if (c.message.empty()) {
        EXPECT_EQ(said, "");
    } else {
        // With position 0, rfind looks at the start alone, so this asks for the prefix.
        EXPECT_EQ(said.rfind("pm: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// In OneRefused, c was bound before x failed and has to be given back; in FirstRefused sway
// stopped at x, so there is nothing to undo. In NoAnswer nobody knows whether c was bound, so it
// is given back all the same.
INSTANTIATE_TEST_SUITE_P(
    SwayBindings, KeySetChange,
    ::testing::Values(
        ChangeCase{"Taken", "ac", 0, false, true, "ac", "b", ""},
        ChangeCase{"OneRefused", "acx", 'x', false, false, "ab", "c",
                   "sway refused Ctrl+Shift+X (Unknown key); the hot keys stay as they were"},
        ChangeCase{"FirstRefused", "xc", 'x', false, false, "ab", "", "sway refused Ctrl+Shift+X"},
        ChangeCase{"NoAnswer", "ac", 0, true, false, "ab", "c",
                   "sway did not answer when the hot keys changed; the hot keys stay as they were"}),
    [](const auto& param) { return std::string(param.param.name); });

// sway stops a run of commands at the first that fails: a key it no longer
// holds (its configuration reloaded, say) must not keep the others bound.
TEST(SwayBindings, GiveBackEveryKeyWhenSwayNoLongerHoldsOne) {
    // Filled by the server's handler and read by the test, hence the mutex around both.
    std::vector<std::string> ran;
    std::mutex mutex;
    FakeSwayIpc server([&](int, int, std::uint32_t, const std::string& payload) {
        nlohmann::json results = nlohmann::json::array();
        std::size_t at = 0;
        while (at < payload.size()) {
            const std::size_t end = payload.find(';', at);
            // Without a semicolon, end is npos and the count is far too large, which substr cuts
            // to the rest of the text.
            const std::string command = payload.substr(at, end - at);
            at = end == std::string::npos ? payload.size() : end + 1;
            // The middle key of "abc" fails, so a single run of unbinds would end here and leave c
            // bound.
            if (command == "unbindsym Ctrl+Shift+b") {
                results.push_back({{"success", false}, {"error", "Could not find binding"}});
                break;
            }
            std::lock_guard lock(mutex);
            ran.push_back(command);
            results.push_back({{"success", true}});
        }
        return FakeSwayIpc::Reply{results.dump()};
    });
    auto ipc = SwayIpc::connect(server.path());
    ASSERT_NE(ipc, nullptr);
    SwayBindings bindings(*ipc);
    ASSERT_TRUE(bindings.bind(combinations("abc")));
    bindings.unbind();
    // Declared last, the lock is released first, before bindings and the server are destroyed.
    std::lock_guard lock(mutex);
    // The failed b is not recorded in ran, so only its neighbours are looked for.
    for (const char* key : {"a", "c"}) {
        EXPECT_NE(std::find(ran.begin(), ran.end(), std::string("unbindsym Ctrl+Shift+") + key), ran.end())
            << key;
    }
    EXPECT_TRUE(bindings.bound().empty());
}

TEST(SwayBindings, HearOnlyOurOwnBindingsOfKeysBound) {
    int bindRuns = 0;
    FakeSwayIpc server([&bindRuns](int, int, std::uint32_t, const std::string& payload) {
        return answer(payload, 0, false, bindRuns);
    });
    auto ipc = SwayIpc::connect(server.path());
    ASSERT_NE(ipc, nullptr);
    SwayBindings bindings(*ipc);
    ASSERT_TRUE(bindings.bind(combinations("k")));
    auto heard = bindings.heard(bindingEvent("k"));
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->press.ch, 'K');
    // In turn: a key not bound, another program's command, a command that is no string, an event
    // without a binding, and one that is no object. Each must give no value and must not throw.
    const nlohmann::json others[] = {
        bindingEvent("j"),
        {{"binding", {{"command", "exec foot"}}}},
        {{"binding", {{"command", 7}}}},
        {{"change", "run"}},
        nlohmann::json::array(),
    };
    for (const nlohmann::json& e : others) {
        EXPECT_FALSE(bindings.heard(e).has_value()) << e.dump();
    }
    bindings.unbind();
    // The event heard above means nothing once its key is given back.
    EXPECT_FALSE(bindings.heard(bindingEvent("k")).has_value());
    EXPECT_NE(server.payloads().back().find("unbindsym Ctrl+Shift+k;"), std::string::npos);
}

}  // namespace
