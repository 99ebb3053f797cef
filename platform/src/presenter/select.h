// Chooses the presenter for a new desktop.
#pragma once

#include <memory>

#include "presenter/presenter.h"

namespace pm::presenter {

std::unique_ptr<Presenter> createDefault();

}  // namespace pm::presenter
