// A message log for tests: window procedures and hooks append what they
// receive, expected sequences are tables, and one assertion prints expected
// against actual side by side.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "pm.h"

namespace testsupport {

// How a logged message arrived.
enum MsgFlags : unsigned {
    kSent = 0x1,     // handled inside a WinSendMsg (or a call that sends)
    kPosted = 0x2,   // dispatched from the queue
    kDefault = 0x4,  // sent from inside default processing
    kHook = 0x8,     // seen by an input hook
};

struct LoggedMsg {
    HWND hwnd = NULLHANDLE;
    ULONG msg = 0;
    unsigned flags = 0;
    ULONG mp1 = 0;
    ULONG mp2 = 0;
};

// One expected message: the window is named by a tag that the test binds
// (0 means any window), mp1/mp2 are compared only when checkParams is set.
struct ExpectedMsg {
    ULONG msg;
    unsigned flags;
    int window = 0;
    bool checkParams = false;
    ULONG mp1 = 0;
    ULONG mp2 = 0;
};

class MessageLog {
  public:
    void clear() { entries_.clear(); }
    // Appends the message that the calling window procedure is handling,
    // with how it arrived.
    void record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    void recordHook(const QMSG& q);
    const std::vector<LoggedMsg>& entries() const { return entries_; }

    // Names a window so that expected sequences can refer to it by tag.
    void bind(int tag, HWND hwnd);

    // Only these messages are logged (empty: all).
    void only(std::initializer_list<ULONG> msgs) { only_.assign(msgs); }

    ::testing::AssertionResult matches(const std::vector<ExpectedMsg>& expected) const;

  private:
    std::string describe(ULONG msg, unsigned flags, HWND hwnd) const;
    std::vector<LoggedMsg> entries_;
    std::vector<std::pair<int, HWND>> tags_;
    std::vector<ULONG> only_;
};

std::string messageName(ULONG msg);

}  // namespace testsupport

#define EXPECT_SEQUENCE(log, ...) \
    EXPECT_TRUE((log).matches(std::vector<testsupport::ExpectedMsg>{__VA_ARGS__}))
