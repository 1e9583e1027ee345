// The player's own dialogs: the exit password (101), the bookmark list
// (102) and the print progress window (103).
#pragma once

#include "orvfile/string.h"
#include "platform/types.h"

class KZDialog;
class ORVPlayer;
struct ORVBookmarkRequest;

namespace orv {

constexpr int kExitPasswordDialogId = 101;
constexpr int kBookmarkDialogId = 102;
constexpr int kPrintProgressDialogId = 103;
constexpr int kExitPasswordEditId = 1128;

// Makes sure the player's dialog templates exist (the program's table may
// already hold them).
void RegisterPlayerDialogTemplates();

// The entered text on OK, the empty string on Cancel.
ORVString AskExitPasswordDialog(HINSTANCE instance, HWND owner);

// The modal bookmark list; the request's list holds the result after OK.
void RunBookmarkDialog(HINSTANCE instance, HWND owner, ORVBookmarkRequest* request);

// The modeless "Printing" window; its Cancel ends the player's print job.
KZDialog* CreatePrintProgressDialog(ORVPlayer* player, HINSTANCE instance, HWND owner);

}  // namespace orv
