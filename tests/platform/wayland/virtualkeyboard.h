// A virtual keyboard of the test's own (zwp_virtual_keyboard_v1) on a
// compositor's socket, with the US layout: keys pressed with modifiers held
// and with Caps Lock locked as a user's keyboard has it, which an injector
// run per key (wtype) cannot give.
#pragma once

#include <cstdint>
#include <string>

struct wl_display;
struct zwp_virtual_keyboard_v1;

namespace swaytest {

class VirtualKeyboard {
  public:
    // evdev key codes of the modifiers.
    static constexpr std::uint32_t kCtrl = 29;
    static constexpr std::uint32_t kShift = 42;
    static constexpr std::uint32_t kCapsLock = 58;

    // Connects to the compositor's socket (a name in the runtime folder or
    // a path); ready() tells whether it has a keyboard.
    explicit VirtualKeyboard(const std::string& socket);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    bool ready() const { return keyboard_ != nullptr; }

    // Caps Lock pressed and released: the lock turns over, as the key does.
    void toggleCapsLock();
    bool capsLocked() const { return capsLocked_; }
    // Ctrl+Shift+key pressed and released (an evdev code), sent at once.
    void ctrlShift(std::uint32_t key);

  private:
    void key(std::uint32_t code, bool down);
    void modifiers(std::uint32_t depressed);

    wl_display* display_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    bool capsLocked_ = false;
};

}  // namespace swaytest
