// Presentation parameters of a window: set, removed, and looked up along the
// parent chain, so that children inherit what their parents set.
#pragma once

#include <string>
#include <vector>

#include "core/window.h"

namespace pm::core {

void setPresParam(Window& window, ULONG id, const void* value, ULONG cb);
bool removePresParam(Window& window, ULONG id);
// Reads a PRESPARAMS block as WinCreateWindow takes it.
void applyPresParamBlock(Window& window, const PRESPARAMS* block);

// The value of the first of the ids found on the window or, when inherit is
// set, on its nearest ancestor that has one.
const PresParam* findPresParam(HWND hwnd, ULONG id1, ULONG id2, bool inherit);

// The font a window shows its text in: "10.Helv", or the platform's default.
std::string fontNameSize(HWND hwnd);

}  // namespace pm::core
