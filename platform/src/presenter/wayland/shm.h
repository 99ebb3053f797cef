// A wl_shm buffer of ARGB pixels: shared memory that the compositor reads,
// busy from the commit that shows it until the compositor releases it.
#pragma once

#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace pm::presenter::wayland {

class ShmBuffer {
  public:
    // Empty when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t* row(int y) {
        return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    wl_buffer* buffer() const { return buffer_; }
    bool busy() const { return busy_; }
    void setBusy() { busy_ = true; }

  private:
    ShmBuffer() = default;
    static void onRelease(void* data, wl_buffer* buffer);

    int width_ = 0;
    int height_ = 0;
    std::size_t size_ = 0;
    std::uint32_t* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool busy_ = false;
};

}  // namespace pm::presenter::wayland
