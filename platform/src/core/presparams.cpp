/*
 * Keeps presentation parameters as byte copies in each window's own list, with one entry per id.
 * Blocks are stored through setPresParam, so a later entry replaces an earlier one with the same
 * id. Lookups return pointers into these lists, which a later set or removal can leave dangling.
 */
#include "core/presparams.h"

#include <algorithm>
#include <cstring>

#include "core/desktop.h"

namespace pm::core {

namespace {
constexpr const char* kDefaultFont = "8.Helv";
}

void setPresParam(Window& window, ULONG id, const void* value, ULONG cb) {
    const auto* bytes = static_cast<const BYTE*>(value);
    std::vector<BYTE> copy(bytes, bytes + cb);
    auto it = std::find_if(window.presParams.begin(), window.presParams.end(),
                           [&](const PresParam& p) { return p.id == id; });
    if (it != window.presParams.end()) {
        it->value = std::move(copy);
    } else {
        window.presParams.push_back({id, std::move(copy)});
    }
}

bool removePresParam(Window& window, ULONG id) {
    return std::erase_if(window.presParams, [&](const PresParam& p) { return p.id == id; }) > 0;
}

void applyPresParamBlock(Window& window, const PRESPARAMS* block) {
    if (block == nullptr) {
        return;
    }
    const BYTE* p = reinterpret_cast<const BYTE*>(block->aparam);
    const BYTE* end = p + block->cb;
    constexpr size_t header = 2 * sizeof(ULONG);
    while (static_cast<size_t>(end - p) >= header) {
        ULONG id;
        ULONG cb;
        // Copied out bytewise, since an entry after a value of odd length is not aligned.
        std::memcpy(&id, p, sizeof id);
        std::memcpy(&cb, p + sizeof id, sizeof cb);
        // Compared with the bytes that remain, so that a huge cb cannot carry the pointer past the
        // end.
        if (cb > static_cast<size_t>(end - p) - header) {
            break;  // a truncated block: keep what was whole
        }
        setPresParam(window, id, p + header, cb);
        p += header + cb;
    }
}

const PresParam* findPresParam(HWND hwnd, ULONG id1, ULONG id2, bool inherit) {
    for (Window* w = desktop().find(hwnd); w != nullptr; w = desktop().find(w->parent)) {
        for (const PresParam& p : w->presParams) {
            // The nearest window wins, whichever id it has. Within one window list order decides,
            // not id1 before id2.
            if (p.id == id1 || (id2 != 0 && p.id == id2)) {
                return &p;
            }
        }
        if (!inherit) {
            break;
        }
    }
    return nullptr;
}

std::string fontNameSize(HWND hwnd) {
    const PresParam* p = findPresParam(hwnd, PP_FONTNAMESIZE, 0, true);
    if (p == nullptr || p->value.empty()) {
        return kDefaultFont;
    }
    const char* text = reinterpret_cast<const char*>(p->value.data());
    // The value may lack a terminating zero, so its size bounds the search.
    return std::string(text, strnlen(text, p->value.size()));
}

}  // namespace pm::core
