// The platform's return code for a failed host call.
#pragma once

#include "pmdef.h"

namespace pm::host {

// Maps an errno value of a failed file or process call to the platform's code.
APIRET errorFromErrno(int err);

}  // namespace pm::host
