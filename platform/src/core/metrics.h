// Sizes of the frame decorations, in pixels. The presenters draw them at
// these sizes, and frames lay out their client areas with them.
#pragma once

#include "pmdef.h"

namespace pm::core {

inline constexpr LONG kTitleBarHeight = 18;
inline constexpr LONG kMenuHeight = 18;
inline constexpr LONG kSizeBorder = 4;
inline constexpr LONG kDialogBorder = 3;
inline constexpr LONG kThinBorder = 1;

}  // namespace pm::core
