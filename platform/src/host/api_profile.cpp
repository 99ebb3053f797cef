// PrfQueryProfileString and PrfWriteProfileString on the settings store.
#include <cstring>

#include "host/settings_store.h"
#include "pmprf.h"

namespace {

bool isUserProfile(HINI hini) {
    return hini == HINI_USERPROFILE || hini == HINI_PROFILE;
}

}  // namespace

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax) {
    // Refusing a size of 0 here also keeps cchBufferMax - 1 below from wrapping round to a huge
    // length.
    if (!isUserProfile(hini) || pBuffer == nullptr || cchBufferMax == 0) {
        return 0;
    }
    std::optional<std::string> text;
    if (pszApp != nullptr && pszKey != nullptr) {
        text = pm::host::loadSetting(pszApp, pszKey);
    }
    // Past this check pszDefault is non-null whenever text is empty, which building the
    // string_view from it requires.
    if (!text && pszDefault == nullptr) {
        return 0;
    }
    std::string_view source = text ? std::string_view(*text) : std::string_view(pszDefault);
    // One byte is reserved for the terminator, which the result counts too: "abcdef" into a buffer
    // of 4 stores "abc" and returns 4.
    size_t length = source.size() < cchBufferMax - 1 ? source.size() : cchBufferMax - 1;
    char* buffer = static_cast<char*>(pBuffer);
    std::memcpy(buffer, source.data(), length);
    buffer[length] = '\0';
    return static_cast<ULONG>(length + 1);
}

BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
    if (!isUserProfile(hini) || pszApp == nullptr || pszKey == nullptr) {
        return FALSE;
    }
    // A null pszData is passed on as an empty optional, which keeps it distinct from an empty
    // string.
    std::optional<std::string_view> text;
    if (pszData != nullptr) {
        text = pszData;
    }
    return pm::host::storeSetting(pszApp, pszKey, text) ? TRUE : FALSE;
}
