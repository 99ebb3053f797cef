// The whole platform API.
#ifndef PM_PM_H
#define PM_PM_H

#include "pmctl.h"
#include "pmdef.h"
#include "pmdlg.h"
#include "pmdos.h"
#include "pmfile.h"
#include "pmgpi.h"
#include "pmprf.h"
#include "pmsesmgr.h"
#include "pmshapi.h"
#include "pmwin.h"
#include "pmwp.h"

#endif
