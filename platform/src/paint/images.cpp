/*
 * Decodes resource bytes into shared bitmaps and gives them out under numeric handles. loadImage
 * finds the resource, gets its picture from the cache in decodeResource and files it under a new
 * handle, which imageOf and deleteImage then look up. One mutex guards the cache, the handle table
 * and the handle counter.
 */
#include "paint/images.h"

#include <map>
#include <mutex>
#include <span>

#include "pmdlg.h"

namespace pm::paint {

namespace {

// The cache is keyed by address alone, so it relies on resource bytes staying in place and
// unchanged.
struct Images {
    std::mutex mutex;
    std::map<const BYTE*, std::shared_ptr<const graphics::Bitmap>> decoded;
    std::map<LHANDLE, std::shared_ptr<const graphics::Bitmap>> handles;
    LHANDLE next = 0x00060001;
};

Images& images() {
    static Images all;
    return all;
}

}  // namespace

std::shared_ptr<const graphics::Bitmap> decodeResource(const BYTE* bytes, ULONG size) {
    if (bytes == nullptr || size == 0) {
        return nullptr;
    }
    Images& im = images();
    std::lock_guard lock(im.mutex);
    auto it = im.decoded.find(bytes);
    if (it != im.decoded.end()) {
        return it->second;
    }
    std::shared_ptr<const graphics::Bitmap> picture;
    if (auto bm = graphics::decodeBmp(std::span<const std::uint8_t>(bytes, size))) {
        picture = std::make_shared<const graphics::Bitmap>(std::move(*bm));
    }
    // A failed decode is stored too, as a null picture, so bad bytes are not parsed again.
    im.decoded.emplace(bytes, picture);
    return picture;
}

LHANDLE loadImage(HMODULE hmod, ULONG type, ULONG id) {
    const PMRESOURCE* r = PmFindResource(hmod, type, id);
    if (r == nullptr) {
        return NULLHANDLE;
    }
    auto picture = decodeResource(static_cast<const BYTE*>(r->pv), r->cb);
    if (!picture) {
        return NULLHANDLE;
    }
    // The lock is taken only now because decodeResource locks the same mutex, which is not
    // recursive.
    Images& im = images();
    std::lock_guard lock(im.mutex);
    LHANDLE handle = im.next++;
    im.handles.emplace(handle, std::move(picture));
    return handle;
}

std::shared_ptr<const graphics::Bitmap> imageOf(LHANDLE handle) {
    Images& im = images();
    std::lock_guard lock(im.mutex);
    auto it = im.handles.find(handle);
    return it == im.handles.end() ? nullptr : it->second;
}

bool deleteImage(LHANDLE handle) {
    Images& im = images();
    std::lock_guard lock(im.mutex);
    // Only the handle's reference goes: the cache and callers of imageOf still hold the picture.
    return im.handles.erase(handle) > 0;
}

}  // namespace pm::paint
