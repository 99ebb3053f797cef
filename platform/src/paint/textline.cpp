/*
 * Splits one line off the front of a text. The input up to the line end is first copied without
 * its markers, noting where each shown character came from; if that is too wide, it is cut at a
 * blank, and the notes turn the cut back into an input position. A caller goes on from consumed,
 * which is above zero for any text that isn't empty.
 */
#include "paint/textline.h"

#include <vector>

namespace pm::paint {

TextLine layoutLine(const graphics::Font& font, std::string_view text, bool mnemonics, bool wordBreak,
                    LONG width) {
    TextLine line;
    size_t end = text.find_first_of("\r\n");
    bool hasLineEnd = end != std::string_view::npos;
    if (!hasLineEnd) {
        end = text.size();
    }
    // What is shown, and for each shown character the input position after it.
    std::vector<size_t> after;
    for (size_t i = 0; i < end; ++i) {
        char c = text[i];
        if (mnemonics && c == '~') {
            // A doubled marker shows one tilde: "a~~b" is shown as "a~b", with after holding 1, 3,
            // 4.
            if (i + 1 < end && text[i + 1] == '~') {
                ++i;
            } else {
                // Only the first marker with a character after it counts; others are dropped from
                // what is shown.
                if (line.mnemonic < 0 && i + 1 < end) {
                    line.mnemonic = static_cast<LONG>(line.shown.size());
                }
                continue;
            }
        }
        line.shown.push_back(c);
        after.push_back(i + 1);
    }
    if (wordBreak && width >= 0 && font.textWidth(line.shown) > width) {
        // The last blank before the text runs out of room; a first word too
        // long for the line is drawn whole, cut by the rectangle.
        LONG x = 0;
        size_t lastBreak = std::string::npos;
        size_t fits = 0;
        for (size_t i = 0; i < line.shown.size(); ++i) {
            // The blank is noted before its width is added, so a word that just fits may break at
            // a blank that does not.
            if (line.shown[i] == ' ') {
                lastBreak = i;
            }
            x += font.advance(static_cast<unsigned char>(line.shown[i]));
            if (x > width) {
                break;
            }
            fits = i + 1;
        }
        size_t cut = lastBreak != std::string::npos ? lastBreak : line.shown.find(' ', fits);
        if (cut == std::string::npos) {
            cut = line.shown.size();
        }
        if (cut < line.shown.size()) {
            size_t resume = cut;
            while (resume < line.shown.size() && line.shown[resume] == ' ') {
                ++resume;
            }
            bool more = resume < line.shown.size();
            // With room for five characters of equal width, "one two" is cut at 3, resumes at 4
            // and consumes 4, so the next line starts at "two".
            size_t consumedTo = more ? after[resume - 1] : end;
            line.shown.resize(cut);
            while (!line.shown.empty() && line.shown.back() == ' ') {
                line.shown.pop_back();
            }
            // The marked character was cut off; its marker lies beyond consumed when text follows,
            // so the next line finds it again.
            if (line.mnemonic >= static_cast<LONG>(line.shown.size())) {
                line.mnemonic = -1;
            }
            // If only blanks were cut, there is no next word, and the line end below must still be
            // consumed.
            if (more) {
                line.consumed = consumedTo;
                return line;
            }
        }
    }
    line.consumed = end;
    if (hasLineEnd) {
        // A carriage return with a line feed is one line end of two characters.
        line.consumed += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    }
    return line;
}

}  // namespace pm::paint
