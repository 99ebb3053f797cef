// Key symbols in the platform's keyboard model: which virtual key a symbol
// is, which character it types. X11's and xkbcommon's symbols are the same
// numbers, so any presenter can use this.
#pragma once

#include <cstdint>

#include "pmdef.h"

namespace pm::presenter::keys {

// The platform's virtual key for a symbol, 0 for none.
USHORT virtualKeyOfSym(std::uint32_t sym);
// The Unicode character a symbol types, 0 for none.
char32_t characterOfSym(std::uint32_t sym);
// One character in the desktop's code page; '?' when it has none for it.
char toDesktopChar(char32_t ch);

}  // namespace pm::presenter::keys
