// One line of WinDrawText: where the line ends (a line feed or carriage
// return, or with word breaking the last word that fits), what is shown of
// it (without the mnemonic markers), and which character is underlined.
#pragma once

#include <string>
#include <string_view>

#include "graphics/font.h"
#include "pmdef.h"

namespace pm::paint {

struct TextLine {
    std::string shown;
    LONG mnemonic = -1;   // index into shown of the underlined character
    size_t consumed = 0;  // characters of the input used up, with the blanks and line end after them
};

// width < 0: no limit.
TextLine layoutLine(const graphics::Font& font, std::string_view text, bool mnemonics, bool wordBreak,
                    LONG width);

}  // namespace pm::paint
