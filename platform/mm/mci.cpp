// mciSendCommand: the device table, device ids, the completion notices
// that reach the callback window, and the devices' clock-driven work run
// from the message queue (so a notice is posted at its time in both
// backends, and a headless wait moves the clock to it).
#include "platform/mm/mci.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/trace.h"
#include "platform/mm/mci_device.h"
#include "platform/mm/mci_video.h"
#include "platform/mm/midi_device.h"
#include "platform/shell/file_io.h"
#include "platform/shell/paths.h"
#include "platform/user/message_queue.h"

namespace orv::platform {
namespace {

// Compares without regard to case. The loop stops at the shorter text's end, so the last test
// rejects a mere prefix such as "avi" against "avix". The casts matter because tolower is
// undefined for negative char values.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

// No drive answers: every open of the type fails.
class NoDriveDevice : public MciDevice {
 public:
  MCIERROR Open(DWORD, const MCI_OPEN_PARMS&) override { return MCIERR_DEVICE_NOT_READY; }
  MCIERROR Command(UINT, DWORD, DWORD_PTR) override { return MCIERR_DEVICE_NOT_READY; }
  void Close() override {}
  bool Poll(DWORD) override { return false; }
  bool NextDue(DWORD*) const override { return false; }
};

// One row per device type; make builds a device that still has to be opened. It is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct DeviceType {
  const char* name;
  // Elements opened without a type name choose the type by extension.
  const char* extensions[4];
  std::unique_ptr<MciDevice> (*make)();
};

// Unused extension places are null and skipped in the search. A row without extensions, such as
// cdaudio, can be reached by its type name only.
const DeviceType kDeviceTypes[] = {
    {"sequencer", {"mid", "midi", "rmi", nullptr}, [] { return MakeSequencerDevice(); }},
    {"cdaudio", {nullptr}, []() -> std::unique_ptr<MciDevice> { return std::make_unique<NoDriveDevice>(); }},
    {"avivideo", {"avi", nullptr}, [] { return MakeAviVideoDevice(); }},
    {"animation", {"fli", "flc", nullptr}, [] { return MakeAnimationDevice(); }},
};

const DeviceType* TypeByName(const char* name) {
  for (const DeviceType& t : kDeviceTypes) {
    if (SameText(t.name, name)) return &t;
  }
  return nullptr;
}

const DeviceType* TypeByElement(const char* element) {
  const char* dot = std::strrchr(element, '.');
  // The last separator of either kind. A dot before it belongs to a directory, so "a.mid/song" has
  // no extension.
  const char* slash = std::max(std::strrchr(element, '\\'), std::strrchr(element, '/'));
  if (!dot || (slash && slash > dot)) return nullptr;
  for (const DeviceType& t : kDeviceTypes) {
    for (const char* ext : t.extensions) {
      if (ext && SameText(ext, dot + 1)) return &t;
    }
  }
  return nullptr;
}

// Owns the open devices by id and lets the message queue drive them. It has no lock of its own. A
// pointer from Find is good only until Remove destroys the device.
class Devices {
 public:
  static Devices& Get() {
    static Devices devices;
    return devices;
  }

  MciDevice* Find(MCIDEVICEID id) {
    auto it = open_.find(id);
    return it == open_.end() ? nullptr : it->second.get();
  }

  MCIDEVICEID Add(std::unique_ptr<MciDevice> device) {
    WatchClock();
    // Ids are not reused soon, so a caller that kept a closed id reaches
    // nothing rather than another caller's device.
    do {
      // Ids run from 1 to 0xFFFF and then start again at 1, passing over 0 and those still open.
      next_ = next_ >= 0xFFFF ? 1 : next_ + 1;
    } while (open_.count(next_));
    device->SetId(next_);
    open_[next_] = std::move(device);
    return next_;
  }

  void Remove(MCIDEVICEID id) { open_.erase(id); }

  bool PollAll() {
    DWORD now = Backend::Get().Now();
    // Set when some device's Poll answers true; the deadline source uses it to end a wait. The |=
    // below still polls the remaining devices after one has answered true.
    bool posted = false;
    // A notice's window procedure never runs from here (notices are
    // posted), so the table cannot change during the walk.
    for (auto& [id, device] : open_) posted |= device->Poll(now);
    return posted;
  }

  // Finds the earliest due time among the devices that have one. When it answers false, *due has
  // not been written.
  bool NextDue(DWORD* due) const {
    bool any = false;
    for (const auto& [id, device] : open_) {
      DWORD d;
      if (!device->NextDue(&d)) continue;
      // The signed difference keeps the order right when the 32-bit clock wraps: 0xFFFFFFF0
      // against 0x10 gives -32, so it counts as earlier.
      if (!any || static_cast<int32_t>(d - *due) < 0) *due = d;
      any = true;
    }
    return any;
  }

 private:
  // Registers with the queue once, when the first device is added. The callbacks keep `this`,
  // which works because the single instance is static.
  void WatchClock() {
    if (watching_) return;
    watching_ = true;
    MessageQueue& queue = MessageQueue::Get();
    queue.AddPollSource([this] { PollAll(); });
    queue.AddDeadlineSource([this](DWORD* due) {
      // Work already due is done first. If that posted something, the deadline is now, so the
      // queue need not wait for a later one.
      if (PollAll()) {
        *due = Backend::Get().Now();
        return true;
      }
      return NextDue(due);
    });
  }

  std::map<MCIDEVICEID, std::unique_ptr<MciDevice>> open_;
  MCIDEVICEID next_ = 0;
  bool watching_ = false;
};

// An explicit type wins over the element's extension. The device enters the table only after its
// Open succeeds; on failure the unique_ptr destroys it and no id is used up.
MCIERROR OpenDevice(DWORD flags, MCI_OPEN_PARMS* parms) {
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  // With these flags the string fields carry numbers, so they are refused before either field is
  // read as text.
  if (flags & (MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT_ID)) return MCIERR_UNSUPPORTED_FUNCTION;
  const char* element = (flags & MCI_OPEN_ELEMENT) ? parms->lpstrElementName : nullptr;
  if ((flags & MCI_OPEN_ELEMENT) && !element) return MCIERR_MISSING_PARAMETER;
  const DeviceType* type = nullptr;
  std::string typeName;
  if (flags & MCI_OPEN_TYPE) {
    if (!parms->lpstrDeviceType) return MCIERR_MISSING_PARAMETER;
    typeName = parms->lpstrDeviceType;
    type = TypeByName(parms->lpstrDeviceType);
    if (!type) {
      TraceMci("open " + typeName + " failed " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
      return MCIERR_INVALID_DEVICE_NAME;
    }
  } else if (element) {
    type = TypeByElement(element);
    if (!type) return MCIERR_EXTENSION_NOT_FOUND;
    typeName = type->name;
  } else {
    return MCIERR_DEVICE_TYPE_REQUIRED;
  }
  std::unique_ptr<MciDevice> device = type->make();
  std::string what = typeName + (element ? std::string(" ") + element : std::string());
  if (MCIERROR error = device->Open(flags, *parms)) {
    TraceMci("open " + what + " failed " + std::to_string(error));
    return error;
  }
  MCIDEVICEID id = Devices::Get().Add(std::move(device));
  parms->wDeviceID = id;
  TraceMci("open " + what + " " + std::to_string(id));
  // Opening is complete by now, so success is posted at once, after wDeviceID has been filled in.
  if (flags & MCI_NOTIFY) Devices::Get().Find(id)->NotifyDone(flags, reinterpret_cast<DWORD_PTR>(parms));
  return 0;
}

// The order matters: with MCI_NOTIFY, a waiting notice ends as superseded before the device
// closes; without it, the notice ends as aborted. The close's own notice must precede Remove,
// which destroys the device.
MCIERROR CloseDevice(MCIDEVICEID id, DWORD flags, DWORD_PTR param) {
  MciDevice* device = Devices::Get().Find(id);
  if (!device) return MCIERR_INVALID_DEVICE_ID;
  // Repeated here because mciSendCommand hands closes over before it reaches its own check.
  if ((flags & MCI_NOTIFY) && !param) return MCIERR_NULL_PARAMETER_BLOCK;
  device->SupersedeIfNotifying(flags);
  device->Close();
  device->EndPending(MCI_NOTIFY_ABORTED);
  device->NotifyDone(flags, param);
  Devices::Get().Remove(id);
  TraceMci("close " + std::to_string(id));
  return 0;
}

}  // namespace

// With a null descriptor this only tests that the file can be opened. Otherwise the caller
// receives the descriptor and must close it.
MCIERROR OpenElementFile(const char* element, int* descriptor) {
  std::string host;
  if (!MapPath(element, &host)) return MCIERR_FILE_NOT_FOUND;
  int fd = OpenRegularFile(host, O_RDONLY, 0);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? MCIERR_FILE_NOT_FOUND : MCIERR_INVALID_FILE;
  if (descriptor) {
    *descriptor = fd;
  } else {
    close(fd);
  }
  return 0;
}

HWND CallbackWindow(DWORD_PTR param) {
  if (!param) return nullptr;
  return reinterpret_cast<HWND>(reinterpret_cast<const MCI_GENERIC_PARMS*>(param)->dwCallback);
}

void TraceMci(const std::string& text) { Trace("mci", TraceQuote(text)); }

void MciDevice::Post(HWND window, UINT code) const {
  if (!window) return;
  TraceMci("notify " + std::to_string(id_) + " " + std::to_string(code));
  PostMessage(window, MM_MCINOTIFY, code, static_cast<LPARAM>(id_));
}

void MciDevice::SupersedeIfNotifying(DWORD flags) {
  if (flags & MCI_NOTIFY) EndPending(MCI_NOTIFY_SUPERSEDED);
}

void MciDevice::NotifyDone(DWORD flags, DWORD_PTR param) {
  if (flags & MCI_NOTIFY) Post(CallbackWindow(param), MCI_NOTIFY_SUCCESSFUL);
}

// A device has room for one waiting notice. A new command ends the old one as superseded if it
// wants a notice itself, as aborted if not, and then takes the place.
void MciDevice::Pend(DWORD flags, DWORD_PTR param) {
  EndPending((flags & MCI_NOTIFY) ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
  if (flags & MCI_NOTIFY) pending_ = CallbackWindow(param);
}

void MciDevice::EndPending(UINT code) {
  HWND window = pending_;
  // Cleared before posting, so a waiting notice is reported once; ending again finds nothing.
  pending_ = nullptr;
  if (window) Post(window, code);
}

// Shared by pause and stop: any message other than MCI_PAUSE counts as stop. The old notice is
// superseded before halt runs, so ending notices inside halt cannot report it as aborted.
MCIERROR MciDevice::HaltCommand(UINT message, DWORD flags, DWORD_PTR param, const std::function<void(bool)>& halt) {
  SupersedeIfNotifying(flags);
  bool pause = message == MCI_PAUSE;
  halt(pause);
  TraceMci(std::string(pause ? "pause " : "stop ") + std::to_string(id_));
  NotifyDone(flags, param);
  return 0;
}

// Blocks until the device has nothing more due. Each Poll must therefore move the next due time on
// or finish the work, or the loop does not end.
void MciDevice::RunToEnd() {
  Backend& backend = Backend::Get();
  DWORD due;
  while (NextDue(&due)) {
    DWORD left = due - backend.Now();
    // Due at 1500 with the clock at 1200 sleeps 300; at 1600 the signed difference is -100, so it
    // polls at once.
    if (static_cast<int32_t>(left) > 0) backend.Sleep(left);
    Poll(backend.Now());
  }
}

MCIERROR MciDevice::SeekDestination(DWORD flags, const MCI_SEEK_PARMS* parms, DWORD* where) {
  *where = flags & (MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END);
  // Exactly one destination flag is accepted; none or a combination fails, though *where has been
  // written by then. Only MCI_TO needs the parameter block.
  if (*where != MCI_TO && *where != MCI_SEEK_TO_START && *where != MCI_SEEK_TO_END) return MCIERR_MISSING_PARAMETER;
  if ((flags & MCI_TO) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
  return 0;
}

}  // namespace orv::platform

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
  using namespace orv::platform;
  DWORD f = static_cast<DWORD>(flags);
  // Open comes before the lookup because there is no device yet; the `device` argument is ignored
  // for it.
  if (message == MCI_OPEN) return OpenDevice(f, reinterpret_cast<MCI_OPEN_PARMS*>(param));
  if (message == MCI_CLOSE) return CloseDevice(device, f, param);
  MciDevice* d = Devices::Get().Find(device);
  if (!d) return MCIERR_INVALID_DEVICE_ID;
  if ((f & MCI_NOTIFY) && !param) return MCIERR_NULL_PARAMETER_BLOCK;
  return d->Command(message, f, param);
}

namespace {

struct ErrorText {
  MCIERROR code;
  const char* text;
};

// Searched by code, so the order is free. A code without a row makes mciGetErrorString answer
// FALSE.
const ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The device is not open or is not known."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The command is not known."},
    {MCIERR_HARDWARE, "The device has a hardware fault."},
    {MCIERR_INVALID_DEVICE_NAME, "No such device is installed."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory."},
    {MCIERR_MISSING_PARAMETER, "A parameter the command needs is missing."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot carry out this command."},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found."},
    {MCIERR_DEVICE_NOT_READY, "The device is not ready."},
    {MCIERR_EXTENSION_NOT_FOUND, "No device plays files of this type."},
    {MCIERR_OUTOFRANGE, "The value is out of range."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The device type must be given."},
    {MCIERR_BAD_TIME_FORMAT, "The time format is not supported."},
    {MCIERR_INVALID_FILE, "The file cannot be played by this device."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command has no parameter block."},
    {MCIERR_FILENAME_REQUIRED, "A file name must be given."},
    {MCIERR_SEQ_PORT_INUSE, "The synthesizer is in use by another device."},
    {MCIERR_SEQ_PORT_NONEXISTENT, "The MIDI port does not exist."},
    {MCIERR_SEQ_NOMIDIPRESENT, "There is no MIDI device."},
};

}  // namespace

BOOL mciGetErrorString(MCIERROR error, LPSTR text, UINT length) {
  if (!text || length == 0) return FALSE;
  text[0] = '\0';
  for (const ErrorText& e : kErrorTexts) {
    if (e.code != error) continue;
    // One place is kept for the terminator: a length of 5 copies at most 4 characters.
    size_t n = std::min<size_t>(std::strlen(e.text), length - 1);
    std::memcpy(text, e.text, n);
    text[n] = '\0';
    return TRUE;
  }
  return FALSE;
}
