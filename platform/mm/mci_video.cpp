// The MCI video devices. Positions are kept in microseconds on the layer's
// clock and answered in the time format asked for (frames, or
// milliseconds). Frames are drawn into the display window when they fall
// due: the device's own window (made with MCI_ANIM_OPEN_PARENT, or a plain
// popup made at the first play), or the caller's window given by
// MCI_WINDOW, which the device subclasses so that the picture comes back
// after every paint.
#include "platform/mm/mci_video.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/backend/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/packed_dib.h"
#include "platform/mm/mci_video_sound.h"
#include "platform/mm/mci_video_source.h"
#include "platform/user/user.h"

namespace orv::platform {
namespace {

constexpr char kWindowClass[] = "ORVMciVideo";
// Starting value of shown_ and asked_, so that the first frame Poll or Halt looks at counts as not
// yet asked for.
constexpr DWORD kNoFrame = 0xFFFFFFFF;

// What sets the two device types apart; VideoDevice does the rest alike for both. A device holds a
// reference to its kind, so a VideoKind must outlive it, as the constants below do.
struct VideoKind {
  MCIERROR (*open)(const char* element, std::unique_ptr<VideoFrameSource>* source);
  DWORD windowItem;  // the status item that answers the display window
};

const VideoKind kAviVideo{OpenAviFrames, MCI_DGV_STATUS_HWND};
const VideoKind kAnimation{OpenFlicFrames, MCI_ANIM_STATUS_HWND};
// While sound is left to write the clock comes back this often.
constexpr DWORD kSoundFeedMs = 100;

class VideoDevice;

// The windows the devices draw into, each with its device. Devices still
// open at exit close after other statics are gone: the table outlives them.
std::map<HWND, VideoDevice*>& DisplayWindows() {
  static auto* windows = new std::map<HWND, VideoDevice*>;
  return *windows;
}

LRESULT CALLBACK VideoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// MCI rectangles hold left, top, width and height.
RECT Extent(int left, int top, int width, int height) { return RECT{left, top, width, height}; }

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

class VideoDevice : public MciDevice {
 public:
  explicit VideoDevice(const VideoKind& kind) : kind_(kind) {}
  // A device destroyed without Close still leaves the table, which holds plain pointers that would
  // dangle.
  ~VideoDevice() override { ReleaseWindows(); }

  MCIERROR Open(DWORD flags, const MCI_OPEN_PARMS& parms) override;
  MCIERROR Command(UINT message, DWORD flags, DWORD_PTR param) override;
  // Halt goes first because it may still draw the stopping frame, which needs the window that
  // ReleaseWindows takes away.
  void Close() override {
    Halt(Mode::Stopped);
    ReleaseWindows();
  }
  bool Poll(DWORD now) override;
  bool NextDue(DWORD* due) const override;

  // The window procedure's calls: the original procedure of a window the
  // device was given (null for its own), a paint done, a window gone.
  WNDPROC OriginalProc(HWND window) const { return window == given_ ? givenProc_ : nullptr; }
  void Repaint(HWND window);
  void Forget(HWND window);

 private:
  enum class Mode { Stopped, Playing, Paused };

  // Rounded up, so that FrameAt of a frame's start gives that same frame. At rate 15 and scale 1,
  // frame 1 starts at 66666.67 us and is kept as 66667, where FrameAt gives 1; at 66666 it would
  // still give 0. The 128-bit product keeps large frame numbers from overflowing. The rate must
  // not be 0.
  uint64_t FrameStartUs(uint64_t frame) const {
    unsigned __int128 scaled = static_cast<unsigned __int128>(frame) * source_->Format().scale * 1000000;
    return static_cast<uint64_t>((scaled + source_->Format().rate - 1) / source_->Format().rate);
  }
  DWORD FrameAt(uint64_t us) const {
    unsigned __int128 frames = static_cast<unsigned __int128>(us) * source_->Format().rate /
                               (static_cast<unsigned __int128>(source_->Format().scale) * 1000000);
    return static_cast<DWORD>(std::min<unsigned __int128>(frames, source_->Format().frames));
  }
  uint64_t LengthUs() const { return FrameStartUs(source_->Format().frames); }
  uint64_t ToUs(DWORD value) const {
    return timeFormat_ == MCI_FORMAT_FRAMES ? FrameStartUs(value) : uint64_t{value} * 1000;
  }
  // Rounds down, so a length answered here and sent back through ToUs is not past the end:
  // 10666667 us is answered as 10666 ms, which comes back as 10666000.
  DWORD FromUs(uint64_t us) const {
    return timeFormat_ == MCI_FORMAT_FRAMES ? FrameAt(us) : static_cast<DWORD>(us / 1000);
  }
  uint64_t Position(DWORD now) const;
  // Rounded up to a whole millisecond so that Poll at this time finds the play over. A span of
  // 66667 us gives 67 ms; after 66 ms the position would be 66000, short of to_.
  DWORD EndTime() const { return started_ + static_cast<DWORD>((to_ - from_ + 999) / 1000); }

  MCIERROR Play(DWORD flags, const MCI_PLAY_PARMS* parms);
  MCIERROR StartPlay(DWORD flags, DWORD_PTR param, uint64_t from, uint64_t to);
  MCIERROR Seek(DWORD flags, const MCI_SEEK_PARMS* parms);
  MCIERROR Set(DWORD flags, const MCI_SET_PARMS* parms);
  MCIERROR Status(DWORD flags, MCI_STATUS_PARMS* parms) const;
  MCIERROR Window(DWORD flags, const MCI_DGV_WINDOW_PARMS* parms);
  MCIERROR Where(DWORD flags, MCI_DGV_RECT_PARMS* parms) const;
  MCIERROR Put(DWORD flags, const MCI_DGV_RECT_PARMS* parms);
  MCIERROR SetVideo(DWORD flags, const MCI_DGV_SETVIDEO_PARMS* parms);
  // Ends a play where it is; its notice is aborted.
  void Halt(Mode mode);
  std::string IdText() const { return std::to_string(Id()); }

  HWND Display() const { return given_ ? given_ : own_; }
  bool MakeOwnWindow(HWND parent, DWORD style);
  void Adopt(HWND window);
  void ReleaseGiven();
  void ReleaseWindows();
  void Draw(DWORD frame);

  const VideoKind& kind_;
  std::unique_ptr<VideoFrameSource> source_;
  std::unique_ptr<VideoSound> sound_;  // null without a sound track
  Mode mode_ = Mode::Stopped;
  uint64_t position_ = 0;  // while not playing
  uint64_t from_ = 0, to_ = 0;
  DWORD started_ = 0;  // the clock when the play started
  DWORD timeFormat_ = MCI_FORMAT_FRAMES;
  HWND own_ = nullptr;
  HWND given_ = nullptr;
  WNDPROC givenProc_ = nullptr;
  RECT sourceRect_{}, destination_{};  // left, top, width, height
  DWORD shown_ = kNoFrame;             // the frame last drawn
  DWORD asked_ = kNoFrame;             // the frame last asked for, drawn or not
};

MCIERROR VideoDevice::Open(DWORD flags, const MCI_OPEN_PARMS& parms) {
  if (!(flags & MCI_OPEN_ELEMENT)) return MCIERR_FILENAME_REQUIRED;
  if (MCIERROR error = kind_.open(parms.lpstrElementName, &source_)) return error;
  sourceRect_ = Extent(0, 0, source_->Format().width, source_->Format().height);
  destination_ = sourceRect_;
  if (PAVIFILE file = source_->AviFile()) {
    sound_ = std::make_unique<VideoSound>();
    if (!sound_->Open(file)) sound_.reset();
  }
  if (flags & MCI_ANIM_OPEN_PARENT) {
    // The flag tells that the caller passed the longer animation block, which begins with the same
    // fields as MCI_OPEN_PARMS; hWndParent and dwStyle may be read only under such a flag.
    const auto& open = reinterpret_cast<const MCI_ANIM_OPEN_PARMS&>(parms);
    if (!IsWindow(open.hWndParent)) return MCIERR_CREATEWINDOW;
    DWORD style = (flags & MCI_ANIM_OPEN_WS) ? open.dwStyle : WS_CHILD;
    if (!MakeOwnWindow(open.hWndParent, style)) return MCIERR_CREATEWINDOW;
  } else if (flags & MCI_ANIM_OPEN_WS) {
    return MCIERR_MISSING_PARAMETER;
  }
  Draw(0);
  return 0;
}

bool VideoDevice::MakeOwnWindow(HWND parent, DWORD style) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, kWindowClass, &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = VideoWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClass(&wc)) return false;
  }
  const VideoFormat& format = source_->Format();
  own_ = CreateWindowEx(0, kWindowClass, "", style, 0, 0, format.width, format.height, parent, nullptr, nullptr,
                        nullptr);
  if (!own_) return false;
  // Entered after creation, so messages sent while CreateWindowEx runs find no device and go to
  // DefWindowProc.
  DisplayWindows()[own_] = this;
  return true;
}

void VideoDevice::Adopt(HWND window) {
  if (window == given_) return;
  ReleaseGiven();
  auto& windows = DisplayWindows();
  // A window shows one device's pictures: the last one given it.
  auto it = windows.find(window);
  // Done before the procedure is read below, because the other device's ReleaseGiven may write its
  // saved procedure back into this window.
  if (it != windows.end()) it->second->Forget(window);
  given_ = window;
  givenProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VideoWindowProc));
  windows[window] = this;
  if (own_) ShowWindow(own_, SW_HIDE);
}

void VideoDevice::ReleaseGiven() {
  if (!given_) return;
  // Put back only while VideoWindowProc is still the installed one; if the caller has since put
  // another procedure on top, writing here would throw that one out.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(given_, GWLP_WNDPROC)) == VideoWindowProc)
    SetWindowLongPtr(given_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(givenProc_));
  DisplayWindows().erase(given_);
  given_ = nullptr;
  givenProc_ = nullptr;
}

void VideoDevice::ReleaseWindows() {
  ReleaseGiven();
  if (own_) {
    // The record goes before the window does: DestroyWindow sends messages to VideoWindowProc,
    // which then finds no device to call back into.
    HWND own = own_;
    DisplayWindows().erase(own);
    own_ = nullptr;
    DestroyWindow(own);
  }
}

// Called when a window is going away (WM_NCDESTROY) or when a device adopts it, so own_ is dropped
// without DestroyWindow.
void VideoDevice::Forget(HWND window) {
  if (window == given_) {
    ReleaseGiven();
  } else if (window == own_) {
    DisplayWindows().erase(own_);
    own_ = nullptr;
  }
}

void VideoDevice::Draw(DWORD frame) {
  HWND display = Display();
  if (!source_ || !display) return;
  // Set before decoding, so that a frame that fails counts as tried; shown_ follows only once
  // there is a picture.
  asked_ = frame;
  const BITMAPINFO* dib = source_->Frame(frame);
  if (!dib) return;  // a frame that cannot be decoded leaves the last one
  shown_ = frame;
  HDC dc = GetDC(display);
  if (!dc) return;
  const auto* bits = reinterpret_cast<const uint8_t*>(dib) + dib->bmiHeader.biSize +
                     gdi::StoredDibTableBytes(dib->bmiHeader);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, destination_.left, destination_.top, destination_.right, destination_.bottom, sourceRect_.left,
                sourceRect_.top, sourceRect_.right, sourceRect_.bottom, bits, dib, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(display, dc);
}

// Brings back the picture last drawn, even when the clock has since moved on; the position decides
// only if none was drawn yet. A paint of the device's own window is passed over while a given one
// is in use, because Draw paints into Display.
void VideoDevice::Repaint(HWND window) {
  if (window != Display()) return;
  Draw(shown_ != kNoFrame ? shown_ : FrameAt(Position(Backend::Get().Now())));
}

// Computed from the clock while playing, and read from position_ otherwise. The subtraction is
// done in 32 bits, so a clock that wraps in mid-play still counts right: started at 0xFFFFFFF0 and
// asked at 0x10, 32 ms have passed. A late call is held to to_.
uint64_t VideoDevice::Position(DWORD now) const {
  if (mode_ != Mode::Playing) return position_;
  uint64_t elapsed = uint64_t{static_cast<DWORD>(now - started_)} * 1000;
  return elapsed >= to_ - from_ ? to_ : from_ + elapsed;
}

// Draws when the frame number changes, keeps the sound fed, and ends the play at to_. Frames that
// fell due between two calls are skipped, not caught up: if the position has gone from frame 3 to
// frame 6, only 6 is drawn.
bool VideoDevice::Poll(DWORD now) {
  if (mode_ != Mode::Playing) return false;
  uint64_t position = Position(now);
  // A frame that could not be decoded is not tried again at every poll.
  DWORD frame = FrameAt(position);
  if (frame != asked_) Draw(frame);
  if (sound_) sound_->Feed();
  if (position < to_) return false;
  // The state is settled before the notice is posted, so whoever acts on it finds the device
  // stopped at to_. Sound already queued is left to play out, unlike in Halt.
  mode_ = Mode::Stopped;
  position_ = to_;
  return EndPlayed();
}

bool VideoDevice::NextDue(DWORD* due) const {
  if (mode_ != Mode::Playing) return false;
  // The start of the frame after the current one, turned into clock time below and rounded up as
  // in EndTime: at 15 frames a second from 0, frame 1 falls due 67 ms after the start. When no
  // further frame begins before to_, the end of the play is what comes next.
  uint64_t next = FrameStartUs(uint64_t{FrameAt(Position(Backend::Get().Now()))} + 1);
  if (next >= to_) {
    *due = EndTime();
  } else {
    *due = started_ + static_cast<DWORD>((next - from_ + 999) / 1000);
  }
  DWORD feed = Backend::Get().Now() + kSoundFeedMs;
  // The signed difference compares times across a wrap of the clock: 0xFFFFFFF0 minus 0x20 is -48,
  // so the first is earlier although its number is larger. At one frame a second the sound is due
  // first, at 100 ms rather than 1000.
  if (sound_ && sound_->Feeding() && static_cast<int32_t>(feed - *due) < 0) *due = feed;
  return true;
}

void VideoDevice::Halt(Mode mode) {
  if (mode_ == Mode::Playing) {
    // Read while mode_ is still Playing; after the change below, Position would answer the old
    // position_.
    position_ = Position(Backend::Get().Now());
    if (sound_) sound_->Stop();
    // The picture where it stopped, though no wait let it fall due.
    if (FrameAt(position_) != asked_) Draw(FrameAt(position_));
  }
  // A stopped device stays stopped when asked to pause, so a later MCI_RESUME has nothing to go on
  // with.
  if (mode_ != Mode::Stopped) mode_ = mode;
  EndPending(MCI_NOTIFY_ABORTED);
}

// Commands that return straight from the switch see to their own notices; those that break share
// the ending below, where a success first supersedes a pending notice and then posts its own. A
// failed command there leaves the pending notice alone.
MCIERROR VideoDevice::Command(UINT message, DWORD flags, DWORD_PTR param) {
  MCIERROR error = 0;
  switch (message) {
    case MCI_PLAY: return Play(flags, reinterpret_cast<const MCI_PLAY_PARMS*>(param));
    case MCI_STOP:
    case MCI_PAUSE:
      return HaltCommand(message, flags, param, [this](bool pause) { Halt(pause ? Mode::Paused : Mode::Stopped); });
    case MCI_RESUME:
      if (mode_ != Mode::Paused) return 0;
      // Resuming is a new play over what was left: paused at 2 s of a play up to 5 s, it runs from
      // 2 to 5.
      return StartPlay(flags, param, position_, to_);
    case MCI_SEEK: return Seek(flags, reinterpret_cast<const MCI_SEEK_PARMS*>(param));
    case MCI_SET: error = Set(flags, reinterpret_cast<const MCI_SET_PARMS*>(param)); break;
    case MCI_STATUS: error = Status(flags, reinterpret_cast<MCI_STATUS_PARMS*>(param)); break;
    case MCI_WINDOW: error = Window(flags, reinterpret_cast<const MCI_DGV_WINDOW_PARMS*>(param)); break;
    case MCI_WHERE: error = Where(flags, reinterpret_cast<MCI_DGV_RECT_PARMS*>(param)); break;
    case MCI_PUT: error = Put(flags, reinterpret_cast<const MCI_DGV_RECT_PARMS*>(param)); break;
    case MCI_SETVIDEO: error = SetVideo(flags, reinterpret_cast<const MCI_DGV_SETVIDEO_PARMS*>(param)); break;
    // Nothing to realise on a true-colour display.
    case MCI_REALIZE: break;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
  if (!error) {
    SupersedeIfNotifying(flags);
    NotifyDone(flags, param);
  }
  return error;
}

MCIERROR VideoDevice::Play(DWORD flags, const MCI_PLAY_PARMS* parms) {
  if ((flags & (MCI_FROM | MCI_TO)) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
  uint64_t length = LengthUs();
  uint64_t from = (flags & MCI_FROM) ? ToUs(parms->dwFrom) : Position(Backend::Get().Now());
  uint64_t to = (flags & MCI_TO) ? ToUs(parms->dwTo) : length;
  // Checked before StartPlay, so a refused play leaves a running one untouched. Equal ends pass: a
  // play begun at the very end is empty, and the next Poll completes it and its notice.
  if (from > length || to > length || to < from) return MCIERR_OUTOFRANGE;
  return StartPlay(flags, reinterpret_cast<DWORD_PTR>(parms), from, to);
}

// Also used over a running play, which it replaces without Halt; callers must work out `from`
// beforehand, since the old span and start time are overwritten here. If no window can be made the
// play still runs, with Draw doing nothing.
MCIERROR VideoDevice::StartPlay(DWORD flags, DWORD_PTR param, uint64_t from, uint64_t to) {
  Pend(flags, param);
  // A play with nowhere to show it shows the device's own window.
  if (!Display()) MakeOwnWindow(nullptr, WS_POPUP);
  if (!given_ && own_) ShowWindow(own_, SW_SHOW);
  mode_ = Mode::Playing;
  from_ = from;
  to_ = to;
  started_ = Backend::Get().Now();
  if (sound_) sound_->Play(from, to);
  TraceMci("play " + IdText() + " " + std::to_string(FromUs(from)) + " " + std::to_string(FromUs(to)));
  Draw(FrameAt(from));
  if (flags & MCI_WAIT) RunToEnd();
  return 0;
}

MCIERROR VideoDevice::Seek(DWORD flags, const MCI_SEEK_PARMS* parms) {
  DWORD where;
  if (MCIERROR error = SeekDestination(flags, parms, &where)) return error;
  uint64_t target = where == MCI_TO ? ToUs(parms->dwTo) : where == MCI_SEEK_TO_END ? LengthUs() : 0;
  if (target > LengthUs()) return MCIERR_OUTOFRANGE;
  // Ahead of Halt, which would otherwise post the pending notice as aborted when the new command
  // should supersede it. position_ is written after Halt, because Halt stores the stopping place
  // there.
  SupersedeIfNotifying(flags);
  Halt(Mode::Stopped);
  mode_ = Mode::Stopped;
  position_ = target;
  TraceMci("seek " + IdText() + " " + std::to_string(FromUs(target)));
  Draw(FrameAt(target));
  NotifyDone(flags, reinterpret_cast<DWORD_PTR>(parms));
  return 0;
}

MCIERROR VideoDevice::Set(DWORD flags, const MCI_SET_PARMS* parms) {
  constexpr DWORD kKnown = MCI_NOTIFY | MCI_WAIT | MCI_SET_TIME_FORMAT;
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (flags & ~kKnown) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
  if (parms->dwTimeFormat != MCI_FORMAT_MILLISECONDS && parms->dwTimeFormat != MCI_FORMAT_FRAMES)
    return MCIERR_BAD_TIME_FORMAT;
  // Nothing has to be converted: positions are kept in microseconds and the format is applied in
  // ToUs and FromUs.
  timeFormat_ = parms->dwTimeFormat;
  return 0;
}

MCIERROR VideoDevice::Status(DWORD flags, MCI_STATUS_PARMS* parms) const {
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  // One video is one track.
  if ((flags & MCI_TRACK) && parms->dwTrack != 1) return MCIERR_OUTOFRANGE;
  DWORD item = parms->dwItem;
  if (item == kind_.windowItem) {
    parms->dwReturn = reinterpret_cast<DWORD_PTR>(Display());
    return 0;
  }
  switch (item) {
    case MCI_STATUS_LENGTH: parms->dwReturn = FromUs(LengthUs()); break;
    case MCI_STATUS_POSITION:
      parms->dwReturn = (flags & MCI_STATUS_START) ? 0 : FromUs(Position(Backend::Get().Now()));
      break;
    case MCI_STATUS_NUMBER_OF_TRACKS:
    case MCI_STATUS_CURRENT_TRACK: parms->dwReturn = 1; break;
    case MCI_STATUS_MODE:
      parms->dwReturn = mode_ == Mode::Playing ? MCI_MODE_PLAY : mode_ == Mode::Paused ? MCI_MODE_PAUSE : MCI_MODE_STOP;
      break;
    case MCI_STATUS_READY:
    case MCI_STATUS_MEDIA_PRESENT: parms->dwReturn = TRUE; break;
    case MCI_STATUS_TIME_FORMAT: parms->dwReturn = timeFormat_; break;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
  return 0;
}

MCIERROR VideoDevice::Window(DWORD flags, const MCI_DGV_WINDOW_PARMS* parms) {
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & (MCI_DGV_WINDOW_HWND | MCI_DGV_WINDOW_STATE | MCI_DGV_WINDOW_TEXT))) return MCIERR_MISSING_PARAMETER;
  // The window is changed first, so that the state and text of the same command reach the new one;
  // the picture comes last.
  if (flags & MCI_DGV_WINDOW_HWND) {
    if (parms->hWnd && !IsWindow(parms->hWnd)) return MCIERR_NO_WINDOW;
    if (parms->hWnd) {
      Adopt(parms->hWnd);
    } else {
      // Back to the device's own window.
      ReleaseGiven();
    }
    TraceMci("window " + IdText());
  }
  if (flags & MCI_DGV_WINDOW_STATE) {
    if (!Display()) return MCIERR_NO_WINDOW;
    ShowWindow(Display(), static_cast<int>(parms->nCmdShow));
  }
  if ((flags & MCI_DGV_WINDOW_TEXT) && Display()) SetWindowText(Display(), parms->lpstrText);
  if (flags & MCI_DGV_WINDOW_HWND) Draw(FrameAt(Position(Backend::Get().Now())));
  return 0;
}

MCIERROR VideoDevice::Where(DWORD flags, MCI_DGV_RECT_PARMS* parms) const {
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  DWORD which = flags & (MCI_DGV_WHERE_SOURCE | MCI_DGV_WHERE_DESTINATION | MCI_DGV_WHERE_WINDOW);
  switch (which) {
    case MCI_DGV_WHERE_SOURCE: parms->rc = sourceRect_; return 0;
    case MCI_DGV_WHERE_DESTINATION: parms->rc = destination_; return 0;
    case MCI_DGV_WHERE_WINDOW: {
      HWND display = Display();
      RECT r;
      if (!display || !GetWindowRect(display, &r)) return MCIERR_NO_WINDOW;
      // The corner is turned from screen to parent coordinates; the size stays. A window at 110,
      // 120 to 430, 360 in a parent whose client area begins at 100, 100 is answered as 10, 20,
      // 320, 240.
      POINT corner{r.left, r.top};
      if (HWND parent = GetParent(display)) MapWindowPoints(nullptr, parent, &corner, 1);
      parms->rc = Extent(corner.x, corner.y, r.right - r.left, r.bottom - r.top);
      return 0;
    }
    case 0: return MCIERR_MISSING_PARAMETER;
    default: return MCIERR_FLAGS_NOT_COMPATIBLE;
  }
}

MCIERROR VideoDevice::Put(DWORD flags, const MCI_DGV_RECT_PARMS* parms) {
  DWORD which = flags & (MCI_DGV_PUT_SOURCE | MCI_DGV_PUT_DESTINATION | MCI_DGV_PUT_WINDOW);
  if (!which) return MCIERR_MISSING_PARAMETER;
  if (which != MCI_DGV_PUT_SOURCE && which != MCI_DGV_PUT_DESTINATION && which != MCI_DGV_PUT_WINDOW)
    return MCIERR_FLAGS_NOT_COMPATIBLE;
  bool given = (flags & MCI_DGV_RECT) != 0;
  if (given && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
  RECT r = given ? parms->rc : Extent(0, 0, source_->Format().width, source_->Format().height);
  if (r.right < 0 || r.bottom < 0) return MCIERR_OUTOFRANGE;
  HWND display = Display();
  switch (which) {
    // The sums are taken in 64 bits so that a large left plus width cannot wrap below the limit.
    // In a frame 320 wide, left 300 with width 20 passes and width 21 does not.
    case MCI_DGV_PUT_SOURCE:
      // Within the frame.
      if (r.left < 0 || r.top < 0 || r.right == 0 || r.bottom == 0 ||
          int64_t{r.left} + r.right > source_->Format().width || int64_t{r.top} + r.bottom > source_->Format().height)
        return MCIERR_OUTOFRANGE;
      sourceRect_ = r;
      break;
    case MCI_DGV_PUT_DESTINATION: destination_ = r; break;
    case MCI_DGV_PUT_WINDOW:
      if (!display) return MCIERR_NO_WINDOW;
      MoveWindow(display, r.left, r.top, r.right, r.bottom, TRUE);
      break;
  }
  TraceMci("put " + IdText() + " " + RectText(r));
  if (display) {
    InvalidateRect(display, nullptr, TRUE);
    Draw(shown_ != kNoFrame ? shown_ : 0);
  }
  return 0;
}

MCIERROR VideoDevice::SetVideo(DWORD flags, const MCI_DGV_SETVIDEO_PARMS* parms) {
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_DGV_SETVIDEO_ITEM)) return MCIERR_MISSING_PARAMETER;
  // The display is true colour: a palette is taken and not needed.
  if (parms->dwItem == MCI_DGV_SETVIDEO_PALHANDLE && (flags & MCI_DGV_SETVIDEO_VALUE)) return 0;
  return MCIERR_UNSUPPORTED_FUNCTION;
}

LRESULT CALLBACK VideoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& windows = DisplayWindows();
  auto it = windows.find(window);
  if (it == windows.end()) return DefWindowProc(window, message, wParam, lParam);
  WNDPROC original = it->second->OriginalProc(window);
  LRESULT result = original ? CallWindowProc(original, window, message, wParam, lParam)
                            : DefWindowProc(window, message, wParam, lParam);
  // The message may have closed the device (a notice that ends the video).
  it = windows.find(window);
  if (it == windows.end()) return result;
  UINT m = message & 0xFFFF;
  // After the procedure above has painted, so that its background does not cover the picture.
  if (m == WM_PAINT) it->second->Repaint(window);
  if (m == WM_NCDESTROY) it->second->Forget(window);
  return result;
}

}  // namespace

std::unique_ptr<MciDevice> MakeAviVideoDevice() { return std::make_unique<VideoDevice>(kAviVideo); }
std::unique_ptr<MciDevice> MakeAnimationDevice() { return std::make_unique<VideoDevice>(kAnimation); }

}  // namespace orv::platform
