/*
 * Builds a profile's text from a list of entries, between a begin and an end line.
 */
#include "profiletext.h"

namespace testsupport {

namespace {

std::string textOrNull(const std::string& text) {
    return text.empty() ? "NULL" : text;
}

}  // namespace

std::string profileText(const std::vector<ProfileEntry>& entries) {
    std::string text = "HKL BEGIN PROFILE\r\n";
    for (const ProfileEntry& e : entries) {
        text += "Filename: " + textOrNull(e.fileName) + "\r\n";
        text += "Directory: " + textOrNull(e.directory) + "\r\n";
        text += "Parameters: " + textOrNull(e.parameters) + "\r\n";
        text += "Switch_List_Text: " + textOrNull(e.switchListText) + "\r\n";
        text += "List_Box_Text: " + textOrNull(e.listBoxText) + "\r\n";
        text += "Switch_List_Length: " + std::to_string(e.switchListLength) + "\r\n";
        text += "Session_Type: " + std::to_string(e.sessionType) + "\r\n";
        // The character is appended as it is, so a hotKey of 0 puts a NUL byte in the text.
        text += std::string("Hot_Key: ") + e.hotKey + "\r\n";
        // Compares addresses, not contents, so two equal entries still get an empty line between
        // them.
        if (&e != &entries.back()) {
            text += "\r\n";
        }
    }
    text += "HKL END PROFILE\r\n";
    return text;
}

}  // namespace testsupport
