#include "presenter/presenter.h"

#include <chrono>
#include <thread>

#include "core/queue.h"

namespace pm::presenter {

std::vector<Monitor> Presenter::monitors() const {
    const ScreenSize size = screenSize();
    const RECTL all{0, 0, size.cx, size.cy};
    return {Monitor{all, all, true}};
}

void Presenter::sleep(ULONG msec) {
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
}

void Presenter::waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) {
    // Without host input, a wait is only for posts from other threads.
    auto timeout = std::chrono::milliseconds(
        deadline ? static_cast<long>(*deadline - std::min(*deadline, now())) : 1000);
    queue.waitForPost(timeout);
}

}  // namespace pm::presenter
