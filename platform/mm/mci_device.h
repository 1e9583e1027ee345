// One open MCI device, as mciSendCommand dispatches to it, and the
// completion notices every device type shares. A device type (the
// sequencer, the video devices) is one subclass and one line of the type
// table in mci.cpp.
#pragma once

#include <functional>
#include <string>

#include "platform/mm/mci.h"

namespace orv::platform {

class MciDevice {
 public:
  virtual ~MciDevice() = default;

  // MCI_OPEN's element and flags; 0 or an MCIERR_ code.
  virtual MCIERROR Open(DWORD flags, const MCI_OPEN_PARMS& parms) = 0;
  // Every other command but MCI_CLOSE. `param` may be 0.
  virtual MCIERROR Command(UINT message, DWORD flags, DWORD_PTR param) = 0;
  // The device closes: it stops and aborts its pending notice.
  virtual void Close() = 0;
  // Clock-driven work (a play that reached its end); answers whether it
  // posted a notice.
  virtual bool Poll(DWORD now) = 0;
  // When the next clock-driven work is due.
  virtual bool NextDue(DWORD* due) const = 0;

  void SetId(MCIDEVICEID id) { id_ = id; }
  MCIDEVICEID Id() const { return id_; }

  // A command with MCI_NOTIFY replaces the notice still pending.
  void SupersedeIfNotifying(DWORD flags);
  // A command that finished at once: its notice, when asked for.
  void NotifyDone(DWORD flags, DWORD_PTR param);
  // An asynchronous command (play) posts its notice when it ends; the one
  // it interrupts is superseded (the new one notifies) or aborted.
  void Pend(DWORD flags, DWORD_PTR param);
  // The pending notice, if any, is posted with `code`.
  void EndPending(UINT code);
  bool HasPending() const { return pending_ != nullptr; }
  // A play reached its end: its notice succeeds. Answers whether one was
  // posted.
  bool EndPlayed() {
    bool notified = HasPending();
    EndPending(MCI_NOTIFY_SUCCESSFUL);
    return notified;
  }

  // MCI_STOP and MCI_PAUSE: `halt` ends the play where it is, holding it
  // paused when asked; the notices as for every command, and a trace line.
  MCIERROR HaltCommand(UINT message, DWORD flags, DWORD_PTR param, const std::function<void(bool pause)>& halt);
  // A play sent with MCI_WAIT returns when it has ended: the clock moves
  // to each time the device is due and its clock-driven work is done.
  void RunToEnd();
  // MCI_SEEK's destination: exactly one of MCI_TO (with its block),
  // MCI_SEEK_TO_START and MCI_SEEK_TO_END; 0 or an error.
  static MCIERROR SeekDestination(DWORD flags, const MCI_SEEK_PARMS* parms, DWORD* where);

 protected:
  void Post(HWND window, UINT code) const;

 private:
  MCIDEVICEID id_ = 0;
  HWND pending_ = nullptr;
};

// An open's element as a regular file that exists: 0, MCIERR_FILE_NOT_FOUND,
// or MCIERR_INVALID_FILE for a folder, device or FIFO. The descriptor is
// handed back when asked for, and closed otherwise.
MCIERROR OpenElementFile(const char* element, int* descriptor);
// The window of a parameter block's callback.
HWND CallbackWindow(DWORD_PTR param);
// One "mci" trace line.
void TraceMci(const std::string& text);

}  // namespace orv::platform
