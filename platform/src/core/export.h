// What a presenter calls in the core and derives from. The library hides
// everything else; these stay visible so that a presenter (or a test's stub
// presenter) built outside the library links against them.
#pragma once

#define PM_PRESENTER_API __attribute__((visibility("default")))
