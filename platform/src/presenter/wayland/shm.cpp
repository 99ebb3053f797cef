/*
 * Backs a wl_buffer with an anonymous memory file that is mapped here and handed to the compositor
 * through a pool of one buffer. The owner writes pixels through row() while the buffer is not busy
 * and marks it busy at commit; the release event clears the mark.
 */
#include "presenter/wayland/shm.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>

namespace pm::presenter::wayland {

void ShmBuffer::onRelease(void* data, wl_buffer* /*buffer*/) {
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height) {
    // The limit keeps the largest buffer at 16384 * 16384 * 4 = 1073741824 bytes, within the int
    // that the pool request takes.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t size = stride * static_cast<std::size_t>(height);
    if (size > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    int fd = memfd_create("pm-wayland-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return nullptr;
    }
    // A new memory file is empty, and touching a mapping past its end raises SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmBuffer> out(new ShmBuffer());
    out->width_ = width;
    out->height_ = height;
    out->size_ = size;
    out->pixels_ = static_cast<std::uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int>(size));
    out->buffer_ =
        wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);  // the pool keeps its own reference to the memory
    static const wl_buffer_listener listener{.release = &ShmBuffer::onRelease};
    // The listener keeps this address, so the object must not move while the wl_buffer lives.
    wl_buffer_add_listener(out->buffer_, &listener, out.get());
    return out;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_ != nullptr) {
        wl_buffer_destroy(buffer_);
    }
    if (pixels_ != nullptr) {
        munmap(pixels_, size_);
    }
}

}  // namespace pm::presenter::wayland
