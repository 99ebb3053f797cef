// PmSendHotKey: the sending side of the hot keys that a second start passes
// on (host/hotkey_socket.h).
#include "host/hotkey_socket.h"
#include "pmdos.h"
#include "pmwin.h"

APIRET PmSendHotKey(CHAR chKey) {
    if (!pm::host::isHotKeyCharacter(chKey)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The first session that answers takes it; the error that tells most
    // (a folder not the user's alone, none at all) wins over "nobody there".
    APIRET result = ERROR_FILE_NOT_FOUND;
    for (const std::string& session : pm::host::hotKeySessionsFromEnvironment()) {
        APIRET rc = pm::host::sendHotKey(session, chKey);
        if (rc == NO_ERROR) {
            return NO_ERROR;
        }
        if (rc != ERROR_FILE_NOT_FOUND) {
            result = rc;
        }
    }
    return result;
}
