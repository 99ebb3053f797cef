// Code page 850 against UTF-8: the resource texts' code page and what the
// host shows.
#include <gtest/gtest.h>

#include <string>

#include "core/codepage.h"

namespace {

using pm::core::cp850ToUtf8;
using pm::core::utf8ToCp850;

TEST(CodePage850, KnownBytesBecomeTheirCharacters) {
    struct Case {
        std::string cp850;
        std::string utf8;
    };
    const Case cases[] = {
        {"Editor 1.0", "Editor 1.0"},              // ASCII stays as it is
        {"\x81", "\xC3\xBC"},                      // u with diaeresis, two bytes
        {"M\x81ller", "M\xC3\xBCller"},            // inside a word
        {"\x9E", "\xC3\x97"},                      // multiplication sign
        {"\x9F", "\xC6\x92"},                      // f with hook, beyond Latin-1
        {"\xD5", "\xC4\xB1"},                      // dotless i
        {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},  // shade and full block, three bytes each
        {"\xF2", "\xE2\x80\x97"},                  // double low line
        {"\xFF", "\xC2\xA0"},                      // no-break space, the last byte
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp850ToUtf8(c.cp850), c.utf8) << c.cp850;
        EXPECT_EQ(utf8ToCp850(c.utf8), c.cp850) << c.utf8;
    }
}

TEST(CodePage850, EveryByteSurvivesTheRoundTrip) {
    // A table with a character twice would bring one of the two bytes back
    // as the other.
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(utf8ToCp850(cp850ToUtf8(all)), all);
    EXPECT_EQ(utf8ToCp850(cp850ToUtf8(std::string(1, '\0'))), std::string(1, '\0'));
}

TEST(CodePage850, WhatItCannotHoldBecomesAQuestionMark) {
    struct Case {
        const char* utf8;
        const char* cp850;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC 5", "? 5"},      // the euro sign is not in code page 850
        {"\xE6\x97\xA5", "?"},          // one CJK character, one mark
        {"a\xF0\x9F\x98\x80z", "a?z"},  // a character beyond the BMP, one mark
        {"\x80", "?"},                  // a stray continuation byte
        {"x\xC3", "x?"},                // a sequence cut short at the end
        {"\xC3x", "?x"},                // a lead byte without its continuation
        {"\xC0\xAF", "??"},             // an overlong slash
        {"\xED\xA0\x80", "???"},        // a surrogate
        {"\xF4\x90\x80\x80", "????"},   // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToCp850(c.utf8), c.cp850) << c.utf8;
    }
}

}  // namespace
