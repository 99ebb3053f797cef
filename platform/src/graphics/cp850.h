// Code page 850, the code page of the program's texts and resources: the
// Unicode character that each byte stands for, for finding glyphs in the
// fonts, which are indexed by Unicode.
#pragma once

namespace pm::graphics {

char32_t cp850ToUnicode(unsigned char byte);

}  // namespace pm::graphics
