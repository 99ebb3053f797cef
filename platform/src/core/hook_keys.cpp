#include "core/hook_keys.h"

namespace pm::core {

HookKeySet HookKeySet::listed(std::string_view chars) {
    HookKeySet set;
    set.all_ = false;
    for (char c : chars) {
        const unsigned h = static_cast<unsigned char>(c) & 0x7Fu;
        set.chars_.set(h);
        // A key above 0x7F is negative as the program reads it and never
        // equals h + 0x20.
        if (h + 0x20 < 0x80) {
            set.chars_.set(h + 0x20);
        }
    }
    return set;
}

int ctrlShiftChar(const QMSG& msg) {
    if (msg.msg != WM_CHAR) {
        return -1;
    }
    const USHORT flags = SHORT1FROMMP(msg.mp1);
    if ((flags & (KC_CTRL | KC_SHIFT)) != (KC_CTRL | KC_SHIFT)) {
        return -1;
    }
    return static_cast<int>(LONGFROMMP(msg.mp2));
}

bool HookKeySet::offersMessage(const QMSG& msg) const {
    if (all_) {
        return true;
    }
    const int key = ctrlShiftChar(msg);
    if (key < 0) {
        return true;
    }
    // A key with a virtual key (F5, Enter) carries it in the upper half and
    // is never one of the set's characters.
    return key < 0x100 && chars_.test(static_cast<size_t>(key));
}

HookKeySet HookKeySet::unionWith(const HookKeySet& other) const {
    HookKeySet out;
    out.all_ = all_ || other.all_;
    out.chars_ = chars_ | other.chars_;
    return out;
}

void HookKeys::publish(const HookKeySet& keys) {
    // Into a listed set: its keys first, then the mode, so that no reader
    // meets the listed mode with the keys of before. Into every key: the
    // mode alone decides.
    if (!keys.everyKey()) {
        for (size_t w = 0; w < words_.size(); ++w) {
            std::uint64_t bits = 0;
            for (size_t b = 0; b < 64; ++b) {
                if (keys.chars().test(w * 64 + b)) {
                    bits |= std::uint64_t{1} << b;
                }
            }
            words_[w].store(bits, std::memory_order_seq_cst);
        }
    }
    all_.store(keys.everyKey(), std::memory_order_seq_cst);
}

HookKeySet HookKeys::current() const {
    if (all_.load(std::memory_order_seq_cst)) {
        return HookKeySet::all();
    }
    HookKeySet set;
    set.all_ = false;
    for (size_t w = 0; w < words_.size(); ++w) {
        const std::uint64_t bits = words_[w].load(std::memory_order_seq_cst);
        for (size_t b = 0; b < 64; ++b) {
            if (bits & (std::uint64_t{1} << b)) {
                set.chars_.set(w * 64 + b);
            }
        }
    }
    return set;
}

bool HookKeys::offersMessage(const QMSG& msg) const {
    if (all_.load(std::memory_order_seq_cst)) {
        return true;
    }
    const int key = ctrlShiftChar(msg);
    if (key < 0) {
        return true;
    }
    if (key >= 0x100) {
        return false;
    }
    const std::uint64_t bits = words_[static_cast<size_t>(key) / 64].load(std::memory_order_seq_cst);
    return (bits >> (static_cast<unsigned>(key) % 64)) & 1u;
}

}  // namespace pm::core
