// The button's state, for the presenters that draw it.
#pragma once

#include "core/window.h"
#include "pmctl.h"

namespace pm::controls {

struct ButtonState : core::WindowExtension {
    USHORT checked = 0;        // check boxes and radio buttons: 0, 1, or 2 for the third state
    bool highlighted = false;  // drawn pressed in
    bool tracking = false;     // button 1 went down inside and has not come up yet
};

const ButtonState* buttonState(HWND hwnd);

// Paints the button where it is invalid (button_paint.cpp).
void paintButton(HWND hwnd);

// BS_PUSHBUTTON, BS_AUTORADIOBUTTON, ... from the button's style.
inline ULONG buttonKind(ULONG style) {
    return style & BS_PRIMARYSTYLES;
}

}  // namespace pm::controls
