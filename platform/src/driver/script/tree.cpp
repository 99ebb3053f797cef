/*
 * Renders the desktop's windows as indented text. windowTree() starts a walk at each top-level
 * window, and describe() appends that window's entry to one shared string before it recurses into
 * the children, so a parent stands above them. The state is queried afresh on each call and
 * nothing is kept in between.
 */
#include <cstdio>
#include <string>

#include "driver/script/commands.h"
#include "pm/driver.h"

namespace pm::script {

namespace {

struct ClassName {
    PCSZ cls;
    const char* name;
};
constexpr ClassName kClassNames[] = {
    {WC_FRAME, "frame"},         {WC_BUTTON, "button"},         {WC_MENU, "menu"},
    {WC_STATIC, "static"},       {WC_ENTRYFIELD, "entryfield"}, {WC_LISTBOX, "listbox"},
    {WC_SCROLLBAR, "scrollbar"}, {WC_TITLEBAR, "titlebar"},     {WC_MLE, "mle"},
    {WC_COMBOBOX, "combobox"},
};

// A class that is neither in the table nor "#host" is given by its own quoted name, so an unlisted
// class can still be told apart.
std::string kindOf(HWND hwnd) {
    std::string cls = driver::className(hwnd);
    for (const ClassName& c : kClassNames) {
        if (cls == c.cls) {
            return c.name;
        }
    }
    if (cls == "#host") {
        return "host window";
    }
    return "class " + inQuotes(cls);
}

void describe(HWND hwnd, int depth, std::string& out) {
    // Two blanks per level plus two, so even depth 0 is indented below the heading; depth 2 gives
    // six blanks.
    std::string line(static_cast<size_t>(depth) * 2 + 2, ' ');
    std::string kind = kindOf(hwnd);
    line += kind;
    std::string text = driver::windowText(hwnd);
    // A top-level window shows its text even when that is empty; a child without text leaves it
    // out.
    if (!text.empty() || depth == 0) {
        line += " " + inQuotes(text);
    }
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    if (depth > 0) {
        line += " id " + std::to_string(id);
    }
    SWP swp{};
    if (WinQueryWindowPos(hwnd, &swp)) {
        line += " at " + std::to_string(swp.x) + "," + std::to_string(swp.y) + " size " +
                std::to_string(swp.cx) + "x" + std::to_string(swp.cy);
    }
    if (!WinIsWindowVisible(hwnd)) {
        line += " hidden";
    }
    if (!WinIsWindowEnabled(hwnd)) {
        line += " disabled";
    }
    if (hwnd == driver::activeWindow()) {
        line += " active";
    }
    if (hwnd == driver::focusWindow()) {
        line += " focus";
    }
    // Zero or less adds nothing, 1 is checked, and a larger value counts as indeterminate.
    if (int check = driver::buttonCheck(hwnd); check > 0) {
        line += check == 1 ? " checked" : " indeterminate";
    }
    // This compares with the name from kClassNames, not with WC_LISTBOX: changing that entry's
    // spelling would drop the rows from the report.
    if (kind == "listbox") {
        std::vector<std::string> rows = driver::listBoxRows(hwnd);
        line += " rows";
        for (const std::string& row : rows) {
            line += " " + inQuotes(row);
        }
        std::vector<LONG> selected = driver::listBoxSelection(hwnd);
        if (!selected.empty()) {
            line += " selected";
            for (LONG row : selected) {
                line += " " + std::to_string(row);
            }
        }
    }
    out += line + "\n";
    for (HWND child : driver::children(hwnd)) {
        describe(child, depth + 1, out);
    }
}

}  // namespace

std::string windowTree() {
    std::string out = "the windows, front to back:\n";
    std::vector<HWND> top = driver::topLevelWindows();
    if (top.empty()) {
        out += "  (none)\n";
    }
    for (HWND hwnd : top) {
        describe(hwnd, 0, out);
    }
    return out;
}

}  // namespace pm::script
