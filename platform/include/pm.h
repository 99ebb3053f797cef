// The whole platform API.
#ifndef PM_PM_H
#define PM_PM_H

#include "pmdef.h"
#include "pmwin.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmdos.h"
#include "pmfile.h"
#include "pmshapi.h"
#include "pmsesmgr.h"
#include "pmwp.h"

#endif
