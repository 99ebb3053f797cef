// Which Ctrl+Shift character keys the system input hook is offered.
//
// By default every one. A program that knows its keys can name them; every
// other Ctrl+Shift key then goes to its window untouched, and a presenter
// that must take keys from the host before it sees them (X grabs) takes only
// those. The set is worked out here once for every presenter.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "pmwin.h"

namespace pm::core {

// A set of key characters, in the desktop's code page, or every key.
class HookKeySet {
  public:
    static HookKeySet all() { return HookKeySet(); }
    // The keys that the hot-key characters in chars answer to, with the
    // program's letter-case rule: a character c (its bit 7 cleared) answers
    // to itself and to c + 0x20 when that stays below 0x80, so a capital
    // letter answers with and without Caps Lock, a lower-case letter only
    // to itself.
    static HookKeySet listed(std::string_view chars);

    bool everyKey() const { return all_; }
    bool offers(UCHAR ch) const { return all_ || chars_.test(ch); }
    // Whether the hooks are offered this message: anything but a Ctrl+Shift
    // key whose character is outside a listed set.
    bool offersMessage(const QMSG& msg) const;
    // The keys of either set.
    HookKeySet unionWith(const HookKeySet& other) const;
    const std::bitset<256>& chars() const { return chars_; }

    bool operator==(const HookKeySet& other) const { return all_ == other.all_ && chars_ == other.chars_; }

  private:
    friend class HookKeys;

    bool all_ = true;
    std::bitset<256> chars_;
};

// A Ctrl+Shift key that a listed set can hold: a WM_CHAR with both flags and
// no virtual key; its character, or -1 for any other message.
int ctrlShiftChar(const QMSG& msg);

// The set in force, read by every queue's thread without a lock as each
// message is handed out, and replaced by the program's thread. A reader sees
// either the old or the new membership of a key, never none.
class HookKeys {
  public:
    HookKeys() { publish(HookKeySet::all()); }
    void publish(const HookKeySet& keys);
    HookKeySet current() const;
    bool offersMessage(const QMSG& msg) const;

  private:
    std::atomic<bool> all_{true};
    std::array<std::atomic<std::uint64_t>, 4> words_{};
};

}  // namespace pm::core
