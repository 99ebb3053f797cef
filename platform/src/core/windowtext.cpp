/*
 * Copies window text out to a query and reads it from a set request.
 */
#include "core/windowtext.h"

#include <algorithm>
#include <cstring>

namespace pm::core {

MRESULT answerTextQuery(std::string_view text, WNDPARAMS* wp) {
    if (wp == nullptr) {
        return MRFROMSHORT(FALSE);
    }
    if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = static_cast<ULONG>(text.size());
    }
    if ((wp->fsStatus & WPM_TEXT) && wp->pszText != nullptr && wp->cchText > 0) {
        // Leaves room for the terminator: 5 bytes of text with cchText 4 copy 3.
        size_t n = std::min<size_t>(text.size(), wp->cchText - 1);
        std::memcpy(wp->pszText, text.data(), n);
        wp->pszText[n] = '\0';
    }
    return MRFROMSHORT(TRUE);
}

std::string_view textOf(const WNDPARAMS& wp) {
    // The length comes from cchText, and the view borrows the sender's buffer.
    return wp.pszText != nullptr ? std::string_view(wp.pszText, wp.cchText) : std::string_view();
}

}  // namespace pm::core
