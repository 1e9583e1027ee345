#include "platform/shell/print_dialog.h"

BOOL PrintDlg(LPPRINTDLG) { return FALSE; }
