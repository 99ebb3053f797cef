// The program's resource table: menus, dialog templates, bitmaps and the
// icon. It is registered under the program's own module (NULLHANDLE) when
// the program is loaded; this is the table itself, for tests.
#ifndef HKL_RESOURCES_RESOURCES_H
#define HKL_RESOURCES_RESOURCES_H

#include "pm.h"

const PMRESOURCE* hklResources(ULONG* count);

#endif
