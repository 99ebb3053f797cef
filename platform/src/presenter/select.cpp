#include "presenter/select.h"

#include "presenter/headless.h"

namespace pm::presenter {

std::unique_ptr<Presenter> createDefault() {
    // The headless presenter is the one that exists so far; it serves tests
    // and scripts.
    return std::make_unique<Headless>(Headless::screenFromEnvironment());
}

}  // namespace pm::presenter
