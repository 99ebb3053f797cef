/*
 * Collects window messages in order of arrival and compares them, row by row, with a table of
 * expected ones. record and recordHook filter and append; matches later resolves the tags to
 * windows and uses describe to print both sides. The filter acts on arrival, so it has to be set
 * before the messages come, whereas tags are looked up during the comparison and may be bound
 * after recording. clear drops the entries but keeps the tags and the filter.
 */
#include "msglog.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "pm/driver.h"

namespace testsupport {

std::string messageName(ULONG msg) {
    struct Name {
        ULONG msg;
        const char* name;
    };
    static const Name names[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_SIZE, "WM_SIZE"},
        {WM_SHOW, "WM_SHOW"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_CONTROL, "WM_CONTROL"},
        {WM_CHAR, "WM_CHAR"},
        {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"},
        {WM_BUTTON1UP, "WM_BUTTON1UP"},
        {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"},
        {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"},
        {WM_BUTTON2UP, "WM_BUTTON2UP"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_INITDLG, "WM_INITDLG"},
        {WM_PAINT, "WM_PAINT"},
        {WM_PRESPARAMCHANGED, "WM_PRESPARAMCHANGED"},
        {WM_SETWINDOWPARAMS, "WM_SETWINDOWPARAMS"},
        {WM_QUERYWINDOWPARAMS, "WM_QUERYWINDOWPARAMS"},
        {WM_MINMAXFRAME, "WM_MINMAXFRAME"},
    };
    for (const Name& n : names) {
        if (n.msg == msg) {
            return n.name;
        }
    }
    char buffer[24];
    // WM_USER + 5 prints as "WM_USER+5"; a lower number without a name prints in hex with at least
    // four digits. The longest text for a 32-bit value is 8 + 10 characters and the final null,
    // which fits the buffer.
    std::snprintf(buffer, sizeof buffer, msg >= WM_USER ? "WM_USER+%u" : "msg 0x%04x",
                  msg >= WM_USER ? msg - WM_USER : msg);
    return buffer;
}

void MessageLog::record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!only_.empty() && std::find(only_.begin(), only_.end(), msg) == only_.end()) {
        return;
    }
    // The driver answers for the message being handled at this moment, so record must be called
    // from inside the window procedure. Posted and sent exclude each other, while kDefault is
    // added to either: sent from default processing is 0x1 | 0x4 = 0x5.
    unsigned flags = pm::driver::currentMessageWasPosted() ? kPosted : kSent;
    if (pm::driver::currentMessageFromDefault()) {
        flags |= kDefault;
    }
    entries_.push_back({hwnd, msg, flags, LONGFROMMP(mp1), LONGFROMMP(mp2)});
}

void MessageLog::recordHook(const QMSG& q) {
    if (!only_.empty() && std::find(only_.begin(), only_.end(), q.msg) == only_.end()) {
        return;
    }
    // Hook entries carry kHook alone, without sent or posted, and an expected row has to say the
    // same.
    entries_.push_back({q.hwnd, q.msg, kHook, LONGFROMMP(q.mp1), LONGFROMMP(q.mp2)});
}

void MessageLog::bind(int tag, HWND hwnd) {
    // Pairs are appended, not replaced. After tag 1 is bound to a second window, matches takes the
    // newer handle, while describe still prints the older one as #1 too.
    tags_.emplace_back(tag, hwnd);
}

std::string MessageLog::describe(ULONG msg, unsigned flags, HWND hwnd) const {
    std::ostringstream out;
    out << messageName(msg);
    out << ((flags & kHook) ? " hook" : (flags & kPosted) ? " posted" : " sent");
    if (flags & kDefault) {
        out << "|default";
    }
    auto tag = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) { return t.second == hwnd; });
    if (tag != tags_.end()) {
        out << " to #" << tag->first;
    } else if (hwnd != NULLHANDLE) {
        out << " to " << std::hex << hwnd;
    }
    return out.str();
}

::testing::AssertionResult MessageLog::matches(const std::vector<ExpectedMsg>& expected) const {
    bool ok = expected.size() == entries_.size();
    std::ostringstream table;
    table << "  expected                                   | actual\n";
    size_t rows = std::max(expected.size(), entries_.size());
    for (size_t i = 0; i < rows; ++i) {
        std::string want;
        std::string got;
        bool rowOk = i < expected.size() && i < entries_.size();
        if (i < expected.size()) {
            const ExpectedMsg& e = expected[i];
            // The loop runs to the end, so the last binding of a tag wins. A tag that was not
            // bound leaves NULLHANDLE, which matches just an entry logged without a window.
            HWND hwnd = NULLHANDLE;
            for (const auto& [t, h] : tags_) {
                if (t == e.window) {
                    hwnd = h;
                }
            }
            want = describe(e.msg, e.flags, e.window != 0 ? hwnd : NULLHANDLE);
            if (e.checkParams) {
                std::ostringstream p;
                p << " (" << std::hex << e.mp1 << ", " << e.mp2 << ")";
                want += p.str();
            }
            if (rowOk) {
                const LoggedMsg& a = entries_[i];
                // Flags are compared as a whole: an expected kSent (0x1) does not match a logged
                // kSent | kDefault (0x5).
                rowOk = a.msg == e.msg && a.flags == e.flags && (e.window == 0 || a.hwnd == hwnd) &&
                        (!e.checkParams || (a.mp1 == e.mp1 && a.mp2 == e.mp2));
            }
        }
        if (i < entries_.size()) {
            const LoggedMsg& a = entries_[i];
            got = describe(a.msg, a.flags, a.hwnd);
            std::ostringstream p;
            p << " (" << std::hex << a.mp1 << ", " << a.mp2 << ")";
            got += p.str();
        }
        // A bad row does not stop the loop, so the table shows the full sequences; rows beyond the
        // shorter list are marked as wrong too.
        ok = ok && rowOk;
        // Pads to 42 characters to line up the bars; the maximum keeps longer text from being cut.
        want.resize(std::max<size_t>(want.size(), 42), ' ');
        table << (rowOk ? "  " : "! ") << want << " | " << got << "\n";
    }
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "message sequence differs:\n" << table.str();
}

}  // namespace testsupport
