#include "presenter/keys/keysyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <string>
#include <string_view>

#include "core/codepage.h"
#include "pmwin.h"

namespace pm::presenter::keys {

namespace {

struct VirtualKeySym {
    std::uint32_t sym;
    USHORT vk;
};

// Keys that the platform reports by virtual key. Enter, Tab, Backspace, Esc
// and Space also carry their character, as the keyboard model gives them.
constexpr std::array<VirtualKeySym, 58> kVirtualKeys{{
    {XKB_KEY_BackSpace, VK_BACKSPACE},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_BACKTAB},
    {XKB_KEY_Return, VK_NEWLINE},
    {XKB_KEY_KP_Enter, VK_ENTER},
    {XKB_KEY_Escape, VK_ESC},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_Prior, VK_PAGEUP},
    {XKB_KEY_Next, VK_PAGEDOWN},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_KP_Prior, VK_PAGEUP},
    {XKB_KEY_KP_Next, VK_PAGEDOWN},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CTRL},
    {XKB_KEY_Control_R, VK_CTRL},
    {XKB_KEY_Alt_L, VK_ALT},
    {XKB_KEY_Alt_R, VK_ALT},
    {XKB_KEY_Meta_L, VK_ALT},
    {XKB_KEY_Meta_R, VK_ALT},
    {XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF},
    {XKB_KEY_Mode_switch, VK_ALTGRAF},
    {XKB_KEY_Caps_Lock, VK_CAPSLOCK},
    {XKB_KEY_Num_Lock, VK_NUMLOCK},
    {XKB_KEY_Scroll_Lock, VK_SCRLLOCK},
    {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Break, VK_BREAK},
    {XKB_KEY_Print, VK_PRINTSCRN},
    {XKB_KEY_Sys_Req, VK_SYSRQ},
    {XKB_KEY_F1, VK_F1},
    {XKB_KEY_F2, VK_F2},
    {XKB_KEY_F3, VK_F3},
    {XKB_KEY_F4, VK_F4},
    {XKB_KEY_F5, VK_F5},
    {XKB_KEY_F6, VK_F6},
    {XKB_KEY_F7, VK_F7},
    {XKB_KEY_F8, VK_F8},
    {XKB_KEY_F9, VK_F9},
    {XKB_KEY_F10, VK_F10},
    {XKB_KEY_F11, VK_F11},
    {XKB_KEY_F12, VK_F12},
    {XKB_KEY_KP_Space, VK_SPACE},
    {XKB_KEY_KP_Tab, VK_TAB},
}};

}  // namespace

USHORT virtualKeyOfSym(std::uint32_t sym) {
    for (const VirtualKeySym& k : kVirtualKeys) {
        if (k.sym == sym) {
            return k.vk;
        }
    }
    return 0;
}

char32_t characterOfSym(std::uint32_t sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
        return static_cast<char32_t>(sym);  // Latin-1 symbols are their characters
    }
    if ((sym & 0xFF000000) == 0x01000000) {
        return static_cast<char32_t>(sym & 0x00FFFFFF);  // the Unicode range of symbols
    }
    if (sym >= XKB_KEY_KP_Multiply && sym <= XKB_KEY_KP_9) {
        return static_cast<char32_t>(sym - 0xFF80);  // the keypad's digits and signs
    }
    if (sym == XKB_KEY_KP_Equal) {
        return U'=';
    }
    if (sym == XKB_KEY_EuroSign) {
        return U'\u20AC';
    }
    return 0;
}

char toDesktopChar(char32_t ch) {
    if (ch < 0x80) {
        return static_cast<char>(ch);
    }
    // Encode the one character and let the code page's table decide.
    std::string utf8;
    if (ch < 0x800) {
        utf8 += static_cast<char>(0xC0 | (ch >> 6));
    } else if (ch < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (ch >> 12));
        utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (ch >> 18));
        utf8 += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    std::string out = core::utf8ToCp850(utf8);
    return out.size() == 1 ? out.front() : '?';
}

}  // namespace pm::presenter::keys
