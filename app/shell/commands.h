// The main window's menu commands.
#ifndef HKL_SHELL_COMMANDS_H
#define HKL_SHELL_COMMANDS_H

#include "pm.h"

// Carries out the command of a menu item (or of mouse button 2, which asks
// for Change Entry). Ids without a command, the submenus' among them, do
// nothing.
void handleCommand(HWND hwndClient, USHORT commandId);

#endif
