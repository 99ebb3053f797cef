// Code page 850, the code page of the program's resource texts and of what
// it keeps in its window texts, and UTF-8, what the host shows and types.
// Every byte of code page 850 has a character; a character that code page
// 850 lacks becomes '?', as does a byte sequence that is not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pm::core {

// The character of one byte, for finding glyphs in fonts indexed by Unicode.
char32_t cp850ToUnicode(unsigned char byte);

std::string cp850ToUtf8(std::string_view cp850);
std::string utf8ToCp850(std::string_view utf8);

}  // namespace pm::core
