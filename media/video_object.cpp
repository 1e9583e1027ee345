/*
 * Plays a clip inside a page object in one of two ways, read again from the kMciPath flag at each
 * Open. With the flag, a system media device plays into a child window and reports its end to
 * HandleChildMessage, which leads to PlayFinished. Without it, OpenStream makes a decoder, Play
 * sets a range of frames, and Update moves currentFrame along, decodes and invalidates so that
 * DrawContents paints the new image. Play opens on demand and Stop may close again, so code that
 * calls either must test opened or stream afterwards. The fields start and end hold milliseconds
 * on the device path but frame numbers on the decoder path.
 */
#include "media/video_object.h"

#include <algorithm>
#include <cstring>

#include "graphics/dib.h"
#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "media/avi_video.h"
#include "media/flic.h"
#include "media/internal_video_stream.h"
#include "media/sound_manager.h"
#include "media/video_wave_source.h"
#include "orvfile/class_registry.h"
#include "orvfile/record_reader.h"
#include "orvfile/resource_manager.h"
#include "platform/gdi/gdi.h"
#include "platform/mm/mci.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/resource_object.h"
#include "runtime/time.h"
#include "runtime/view.h"

namespace {

// Stands for no decoded frame, an unknown frame count and a limit that was not given. It equals
// uint32_t(-1), so a -1 argument or count turns into it by a plain cast.
constexpr uint32_t kNone = 0xFFFFFFFF;
// The clock value a finished sound track stands for: past any end.
constexpr uint32_t kPastTheEnd = 0xFFFFFFFE;
// What Update takes from GetWavePosition as the end of the track. A -1 from the same call means no
// position, and the timer is used instead.
constexpr int32_t kTrackFinished = -2;
// The code tells PromptMissingFile which step failed: opening the file, or a later command to a
// device that did open.
constexpr int32_t kMissingOpen = 3;
constexpr int32_t kMissingCommand = 4;

ORVSoundManager* Manager() { return gORVApp ? gORVApp->GetSoundManager() : nullptr; }

ORVResourceManager* Resources() { return gORVApp ? gORVApp->GetResourceManager() : nullptr; }

// ms at a frame, frame at ms: 64-bit, so long videos do not wrap.
uint32_t FrameToMs(uint32_t frame, uint32_t duration) { return uint32_t(uint64_t(frame) * duration / 1000); }
// Both conversions round down, so a round trip can lose a frame: at 66667 us, frame 15 is at 1000
// ms, but 1000 ms gives frame 14. A zero duration yields frame 0 instead of a division by zero.
uint32_t MsToFrame(uint32_t ms, uint32_t duration) { return duration ? uint32_t(uint64_t(ms) * 1000 / duration) : 0; }

// A rectangle of w x h centred in r.
ORVRect Centred(const ORVRect& r, int32_t w, int32_t h) {
  // A size larger than r gives a negative offset, so the result sticks out on both sides: with
  // r.left 10, a width of 100 and w 140, left is -10.
  const int32_t left = int32_t(r.left + (r.ExactWidth() - w) / 2);
  const int32_t top = int32_t(r.top + (r.ExactHeight() - h) / 2);
  return ORVRect(left, top, left + w, top + h);
}

}  // namespace

// ---- the record ---------------------------------------------------------------

void ORVVideo::ORVVideoProperties::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.OpenNext();
  {
    ORVRecordReader reader(file);
    // The values wait in locals until Require has been passed, and only then go to the members.
    // The mute byte is read after Require, so a record that ends before it counts as not muted.
    const uint16_t readFlags = reader.U16();
    const int16_t readRepeats = reader.I16();
    const int32_t readKey = reader.I32();
    reader.Require();
    const uint8_t readMute = reader.U8Or(0);
    flags = readFlags;
    repeatCount = readRepeats;
    colourKey = readKey;
    mute = readMute;
  }
  ORVHotSpot::ORVHotSpotProperties::Read(file);
  scope.Close();
}

void ORVVideo::ORVVideoProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVVideoProperties*>(&other);
  // A source of another type, or the object itself, changes nothing, and the base fields are left
  // alone too.
  if (!source || source == this) return;
  flags = source->flags;
  repeatCount = source->repeatCount;
  colourKey = source->colourKey;
  mute = source->mute;
  ORVHotSpot::ORVHotSpotProperties::CopyFrom(other);
}

// ---- construction -------------------------------------------------------------

ORVVideo::ORVVideo(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}

// The copy takes over the base part and the update controller, nothing else. Device, window,
// stream and playing state keep their initial values, so the copy starts closed and two objects do
// not end up closing the same device.
ORVVideo::ORVVideo(const ORVVideo& source) : ORVHotSpot(source), ORVUpdateTarget(source.GetController()) {}

// Close is no substitute for these steps: it can reach Stop, which calls GetVideoProperties, and
// that is pure virtual once the derived part has been destroyed.
ORVVideo::~ORVVideo() {
  // Detach has closed everything on a page; an object deleted without one
  // still gives its device back.
  if (mciDevice) mciSendCommand(mciDevice, MCI_CLOSE, MCI_WAIT, 0);
  if (mciPalette) DeleteObject(mciPalette);
  ReleaseStream();
}

ORVResourceObject* ORVVideo::FirstResource() { return GetNthResourceChild(0); }

KZString ORVVideo::ResourcePath() {
  KZString path;
  // A first child that is missing or not external leaves the path empty, which OpenMci and
  // OpenStream treat as nothing to open.
  if (auto* external = dynamic_cast<ORVExternalResourceObject*>(FirstResource())) external->ResolvePath(path);
  return path;
}

void ORVVideo::ReportMciFailure(const KZString& path, int32_t code) {
  if (gORVApp) gORVApp->PromptMissingFile(path.CStrOrEmpty(), code, 0);
}

// ---- life cycle ---------------------------------------------------------------

void ORVVideo::Attach(ORVPageInstance* instance, int32_t showing) {
  ORVVideoProperties* p = GetVideoProperties();
  // Set ahead of the base Attach because overrides such as IsEmpty and IsDynamic answer by it,
  // should the base ask them.
  mciPath = p && (p->flags & ORVVideoProperties::kMciPath) ? TRUE : FALSE;
  ORVHotSpot::Attach(instance, showing);
  if (!view || !p) return;
  // An interactive view opens the decoder early only for a shown object that is not held just
  // while playing. Other views open it whatever those two say. A device is not opened here in
  // either case: Start, Show or Play does that.
  if (view->IsInteractive()) {
    if (showing && !mciPath && !(p->flags & ORVVideoProperties::kHoldWhilePlaying)) Open();
  } else if (!mciPath) {
    Open();
  }
}

void ORVVideo::Detach(int32_t flag) {
  // Closing needs the run view to destroy the child window, so it is done while the object is
  // still attached.
  Close();
  ORVHotSpot::Detach(flag);
}

void ORVVideo::PostAutoPlay() {
  ORVVideoProperties* p = GetVideoProperties();
  if (!p || !(p->flags & ORVVideoProperties::kAutoPlay) || !InInteractiveView() || !visible || !gORVApp)
    return;
  // The play goes out as an action addressed to this object's own code and comes back through
  // ReceiveAction, instead of being a direct call. The range fields are not set here, so they keep
  // the action's defaults.
  auto* play = new ORVVideoObjectAction;
  play->target = code;
  play->actionCode = orv::action::kPlay;
  play->viewCode = viewCode;
  play->pageCode = pageCode;
  gORVApp->PostAction(0, play, nullptr);
}

void ORVVideo::Start() {
  // Attach leaves the device path closed, so a visible object gets its device here, before the
  // automatic play is posted.
  if (visible && mciPath) Open();
  PostAutoPlay();
  ORVHotSpot::Start();
}

void ORVVideo::Show(int32_t depth) {
  // An object that is already visible is not opened a second time, as Open would close it first
  // and so break off a running play.
  if (visible || !view) {
    ORVHotSpot::Show(depth);
    return;
  }
  // PostAutoPlay posts nothing unless visible is set, so the base has to run before it.
  ORVHotSpot::Show(depth);
  ORVVideoProperties* p = GetVideoProperties();
  if (p && !(p->flags & ORVVideoProperties::kHoldWhilePlaying)) Open();
  PostAutoPlay();
}

void ORVVideo::Hide(int32_t depth) {
  // Hiding gives up the stream or device, not just the picture. A decoder video that is shown
  // again therefore begins at frame 0, since OpenStream resets currentFrame.
  Close();
  ORVHotSpot::Hide(depth);
}

BOOL ORVVideo::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  auto* video = dynamic_cast<ORVVideoObjectAction*>(action);
  // An action for another object, or one that arrives while this object is inactive, falls through
  // to the base.
  if (video && IsActive() && action->target.Equals(code)) {
    switch (action->actionCode) {
      case orv::action::kPlay:
        Play(video->first, video->second);
        return TRUE;
      case orv::action::kStop:
        Stop();
        return TRUE;
      case orv::action::kSeek:
        // The two fields swap roles compared with Play: for a seek, first carries the milliseconds
        // and second the kind.
        Seek(video->second, video->first);
        return TRUE;
      default:
        break;
    }
  }
  return ORVHotSpot::ReceiveAction(action, context);
}

// ---- opening and closing ------------------------------------------------------

void ORVVideo::Open() {
  // This must come before mciPath is read again: Close needs the old value to know whether a
  // device or a stream has to be released.
  Close();
  ORVVideoProperties* p = GetVideoProperties();
  mciPath = p && (p->flags & ORVVideoProperties::kMciPath) ? TRUE : FALSE;
  if (!mciPath) {
    // Close returns early when opened is not set, so the stream is released here once more. If
    // OpenStream then fails, nobody is told; opened stays FALSE, and Play tests that.
    ReleaseStream();
    ORVResourceObject* resource = FirstResource();
    ORVResourceManager* resources = Resources();
    if (resource && resources) OpenStream(resources->GetResourceType(resource->GetResource()), resource);
    return;
  }
  if (InInteractiveView()) OpenMci();
}

// Opens the device, then sets its palette and time format, then gives it a window. A failure to
// open the file or to create the window leaves the object closed, while a failure of the commands
// in between is reported and the device stays in use.
void ORVVideo::OpenMci() {
  auto* external = dynamic_cast<ORVExternalResourceObject*>(FirstResource());
  ORVRunView* runView = GetRunView();
  if (!external || !runView) return;
  animationDevice = external->GetResourceType() == orv::restype::kFlic ? 1 : 0;
  KZString path;
  external->ResolvePath(path);
  if (path.Length() == 0) return;

  MCI_ANIM_OPEN_PARMS openParams{};
  openParams.lpstrElementName = path.CStrOrEmpty();
  DWORD openFlags = MCI_OPEN_ELEMENT | MCI_WAIT;
  if (animationDevice) {
    // The animation device makes its own window as a child of the run view. The other kind is
    // handed the object's window further down by MCI_WINDOW.
    openFlags |= MCI_ANIM_OPEN_PARENT | MCI_ANIM_OPEN_WS;
    openParams.hWndParent = runView->GetWindow();
    openParams.dwStyle = WS_CHILD;
  }
  if (mciSendCommand(0, MCI_OPEN, openFlags, reinterpret_cast<DWORD_PTR>(&openParams)) != 0) {
    ReportMciFailure(path, kMissingOpen);
    return;
  }
  opened = TRUE;
  mciDevice = openParams.wDeviceID;

  // On a 256-colour screen the device gets a palette built from the application's, so that both
  // use the same colours. The device refers to it by handle, so mciPalette is kept until Close has
  // closed the device.
  if (runView->GetBitsPerPixel() == 8 && !animationDevice) {
    if (mciPalette) DeleteObject(mciPalette);
    mciPalette = nullptr;
    ORVPalette* palette = gORVApp ? gORVApp->GetPalette() : nullptr;
    if (palette && palette->GetLogPalette()) {
      mciPalette = CreatePalette(palette->GetLogPalette());
      MCI_DGV_SETVIDEO_PARMS setVideo{};
      setVideo.dwItem = MCI_DGV_SETVIDEO_PALHANDLE;
      setVideo.dwValue = DWORD(reinterpret_cast<uintptr_t>(mciPalette));
      if (mciSendCommand(mciDevice, MCI_SETVIDEO, MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE | MCI_WAIT,
                         reinterpret_cast<DWORD_PTR>(&setVideo)) != 0)
        ReportMciFailure(path, kMissingCommand);
    }
  }
  // Play, Seek and the status queries pass positions in milliseconds, so the device has to count
  // in them. The animation device keeps its own time format.
  if (!animationDevice) {
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    if (mciSendCommand(mciDevice, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)) != 0 &&
        gORVApp)
      ReportMciFailure(path, kMissingCommand);
  }
  // Without its window the device would have nowhere to play and no one to
  // tell when it ends: it is closed again.
  HWND child = nullptr;
  // Passing this object as the callback is what brings the device's completion notices to
  // HandleChildMessage.
  if (!runView->CreateChildWindow(rect, &child, this) || !child) {
    mciSendCommand(mciDevice, MCI_CLOSE, MCI_WAIT, 0);
    mciDevice = 0;
    opened = FALSE;
    return;
  }
  mciWindow = child;
  if (!animationDevice) {
    MCI_DGV_WINDOW_PARMS window{};
    window.hWnd = mciWindow;
    // The window stays hidden until PlaceWindow has given it its position and size, so the picture
    // does not flash up in the wrong place.
    window.nCmdShow = SW_HIDE;
    if (mciSendCommand(mciDevice, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_DGV_WINDOW_STATE | MCI_WAIT,
                       reinterpret_cast<DWORD_PTR>(&window)) != 0 &&
        gORVApp)
      ReportMciFailure(path, kMissingCommand);
  }
  PlaceWindow();
  if (!animationDevice) ShowWindow(mciWindow, SW_SHOW);
}

BOOL ORVVideo::OpenStream(int32_t resourceType, ORVResourceObject* resource) {
  if (!resource) return FALSE;
  ORVResourceManager* resources = Resources();
  ORVVideoProperties* p = GetVideoProperties();
  // Without a drawing surface the decoder is asked for 24 bits per pixel.
  const int32_t screenBits = view && view->GetDrawingSurface() ? view->GetDrawingSurface()->GetBitsPerPixel() : 24;
  const bool keyed = p && (p->flags & ORVVideoProperties::kColourKey);
  std::unique_ptr<KZVideoStream> made;
  bool locked = false;
  switch (resourceType) {
    case orv::restype::kAvi: {
      auto* external = dynamic_cast<ORVExternalResourceObject*>(resource);
      if (!external) return FALSE;
      KZString path;
      external->ResolvePath(path);
      auto avi = std::make_unique<KZAVI>();
      // An AVI is opened by its path, whereas the other types lock the resource and work from its
      // data.
      if (path.Length() > 0 && avi->Open(path.CStrOrEmpty(), screenBits)) made = std::move(avi);
      break;
    }
    case orv::restype::kFlic: {
      if (!resources || !resource->LockResource()) return FALSE;
      // Remembered so that the failure exit after the switch can give the lock back.
      locked = true;
      uint8_t* data = nullptr;
      uint32_t length = 0;
      resources->GetResourceData(resource->GetResource(), data, length);
      auto flic = std::make_unique<KZFlic>();
      if (data && flic->OpenBuffer(data, length)) made = std::move(flic);
      break;
    }
    case orv::restype::kInternalImage:
    case orv::restype::kInternalVideo: {
      if (!resource->LockResource()) return FALSE;
      locked = true;
      // An internal stream gets the colour key itself, with -1 for none. That is why colourKeyMask
      // is made below for AVI and FLIC only.
      auto internal = std::make_unique<ORVInternalVideoStream>(resource->GetResource(), keyed && p ? p->colourKey : -1);
      if (internal->Open()) made = std::move(internal);
      break;
    }
    default:
      return FALSE;
  }
  // No member has been touched up to here, so a failed open leaves the object's state as it was.
  if (!made) {
    if (locked) resource->UnlockResource();
    return FALSE;
  }
  Invalidate();
  stream = std::move(made);
  currentFrame = 0;
  // No frame number matches this mark, so the first Update decodes even if currentFrame is still
  // 0.
  decodedFrame = kNone;
  opened = TRUE;
  int32_t count = 0, duration = 0;
  stream->GetTiming(count, duration);
  // A count of -1 becomes kNone, which the rest of the code reads as a length not known yet.
  frameCount = uint32_t(count);
  frameDuration = duration > 0 ? uint32_t(duration) : uint32_t(KZVideoStream::kDefaultMicrosecondsPerFrame);
  // A sound-only file has no frame format: nothing to draw, a zero frame.
  const BITMAPINFOHEADER* format = stream->GetFormat();
  // A bitmap stored from the top down has a negative height, so the absolute value is taken.
  frameRect = format ? ORVRect(0, 0, format->biWidth, std::abs(format->biHeight)) : ORVRect(0, 0, 0, 0);
  if (keyed && p && (resourceType == orv::restype::kAvi || resourceType == orv::restype::kFlic) && format) {
    colourKeyMask = std::make_unique<ORVDib>(ORVDib::MaskOf, reinterpret_cast<const BITMAPINFO*>(format));
    if (ORVDib* frame = stream->GetFrameImage(); frame && !frame->IsEmpty() && !colourKeyMask->IsEmpty())
      colourKeyMask->BuildMask(*frame, COLORREF(p->colourKey));
  }
  if (resourceType == orv::restype::kAvi && p && !p->mute && stream->HasAudio()) {
    // The cast holds because the kAvi case above makes nothing but a KZAVI. The track keeps using
    // that object, so it must not outlive the stream.
    auto track = std::make_unique<ORVVideoWaveSource>(static_cast<KZAVI*>(stream.get()));
    soundTrack = std::move(track);
  }
  return TRUE;
}

void ORVVideo::ReleaseStream() {
  // The sound track reads from the stream: it goes first.
  if (soundTrack) {
    // The manager was given the bare pointer, so it has to let go of the track before the track is
    // deleted.
    if (ORVSoundManager* m = Manager()) m->StopWaveSource(soundTrack.get());
    soundTrack.reset();
  }
  stream.reset();
  colourKeyMask.reset();
  decodedFrame = kNone;
}

void ORVVideo::Close() {
  if (!opened) return;
  // Stop may call Close again from inside. That ends there because Stop clears playing first, so
  // the inner call does not stop a second time.
  if (playing) Stop();
  // Stop may have closed already (flag 0x80).
  if (!opened) return;
  if (mciPath) {
    // The device goes before the window it plays into, and the palette it uses is deleted last.
    if (mciDevice) mciSendCommand(mciDevice, MCI_CLOSE, MCI_WAIT, 0);
    if (mciWindow)
      if (ORVRunView* runView = GetRunView()) runView->DestroyChildWindow(mciWindow);
    mciDevice = 0;
    mciWindow = nullptr;
    noticePending = false;
    noticeToSkip = 0;
  } else {
    ReleaseStream();
  }
  if (mciPalette) DeleteObject(mciPalette);
  mciPalette = nullptr;
  opened = FALSE;
}

// ---- the MCI window -----------------------------------------------------------

ORVRect ORVVideo::FittedFrame(const ORVRect& r, int32_t width, int32_t height) {
  ORVVideoProperties* p = GetVideoProperties();
  // Tiling has no single rectangle and falls to the default, which gives r back. A natural fit
  // ignores the size of r: a 320 x 240 picture in an r at (10, 20) gives (10, 20, 330, 260), even
  // if r is smaller.
  const uint16_t fit = p ? p->GetFit() : 0;
  switch (fit) {
    case ORVVideoProperties::kNatural:
      return ORVRect(r.left, r.top, r.left + width, r.top + height);
    case ORVVideoProperties::kStretched: {
      ORVRect fitted = r;
      if (p->flags & ORVVideoProperties::kKeepAspect) fitted.FitAspect(ORVRect(0, 0, width, height), true);
      return fitted;
    }
    case ORVVideoProperties::kCentred:
      return Centred(r, width, height);
    default:
      return r;
  }
}

void ORVVideo::PlaceWindow() {
  ORVRunView* runView = GetRunView();
  ORVVideoProperties* p = GetVideoProperties();
  if (!runView || !p || !mciDevice) return;
  const DWORD whereFlag = animationDevice ? MCI_ANIM_WHERE_SOURCE : MCI_DGV_WHERE_SOURCE;
  MCI_DGV_RECT_PARMS where{};
  // The object's own size stands in for the picture's when the device does not answer.
  int32_t width = int32_t(rect.ExactWidth()), height = int32_t(rect.ExactHeight());
  if (mciSendCommand(mciDevice, MCI_WHERE, whereFlag | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&where)) == 0) {
    // MCI rectangles hold the width and height in right and bottom.
    width = where.rc.right;
    height = where.rc.bottom;
  }
  const uint16_t fit = p->GetFit();
  // Tiling is not available here: the window gets no area.
  ORVRect placed = fit == ORVVideoProperties::kTiled ? ORVRect(0, 0, 0, 0) : FittedFrame(rect, width, height);
  // An empty result comes back as all zeros.
  ORVRect clamped;
  clamped.Intersect(placed, rect);
  const int32_t w = int32_t(clamped.ExactWidth()), h = int32_t(clamped.ExactHeight());
  if (HWND shown = PictureWindow())
    MoveWindow(shown, clamped.left + runView->GetXOffset(), clamped.top + runView->GetYOffset(), w, h, TRUE);
  // With a natural fit the picture keeps its size and the window cuts it off. The other fits scale
  // it to the clipped window: a centred 640 x 480 picture in a 320 x 240 object is placed at -160,
  // -120, clipped to 320 x 240, and then shown whole at that size.
  if (fit != ORVVideoProperties::kNatural) {
    MCI_DGV_PUT_PARMS put{};
    put.rc = RECT{0, 0, w, h};
    const DWORD putFlag = animationDevice ? MCI_ANIM_PUT_DESTINATION : MCI_DGV_PUT_DESTINATION;
    mciSendCommand(mciDevice, MCI_PUT, putFlag | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&put));
  }
}

BOOL ORVVideo::Status(DWORD item, DWORD_PTR& value) {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  // On failure value keeps what the caller put in it, so callers set it first and can go on with
  // that.
  if (mciSendCommand(mciDevice, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
    return FALSE;
  value = status.dwReturn;
  return TRUE;
}

HWND ORVVideo::PictureWindow() {
  DWORD_PTR own = 0;
  // A failed query or a null answer falls back to the object's window, which may be null itself,
  // so callers test the result.
  if (animationDevice && Status(MCI_ANIM_STATUS_HWND, own) && own) return reinterpret_cast<HWND>(own);
  return mciWindow;
}

int32_t ORVVideo::HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // For this message lParam holds the device's number, so a late notice from a device closed
  // earlier is not taken for one from the current device.
  if (message != MM_MCINOTIFY || !mciDevice || MCIDEVICEID(lParam) != mciDevice) return FALSE;
  noticePending = false;
  // Only a play that ran to its end finishes; an aborted or superseded
  // play was ended by Stop, Seek or the next Play.
  if (noticeToSkip || wParam != MCI_NOTIFY_SUCCESSFUL) {
    noticeToSkip = 0;
    return TRUE;
  }
  PlayFinished();
  return TRUE;
}

BOOL ORVVideo::PlayMci(bool repeat) {
  MCI_ANIM_PLAY_PARMS play{};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(mciWindow);
  DWORD flags = MCI_NOTIFY;
  if (animationDevice) {
    // The animation device plays from position 1 each time; start and end have no effect on it.
    flags |= MCI_FROM;
    play.dwFrom = 1;
  } else {
    // Without MCI_FROM the device goes on from where it stands, which suits a first play with no
    // start given. A repeat finds it at the end, so it must be told to go back to 0.
    if (start != kNone || repeat) {
      flags |= MCI_FROM;
      play.dwFrom = start != kNone ? start : 0;
    }
    if (end != kNone) {
      flags |= MCI_TO;
      play.dwTo = end;
    }
  }
  // There is no MCI_WAIT here: the call returns while the device plays, and the end is reported
  // later to mciWindow.
  if (mciSendCommand(mciDevice, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play)) != 0) return FALSE;
  noticePending = true;
  return TRUE;
}

// ---- playing ------------------------------------------------------------------

void ORVVideo::Play(int32_t from, int32_t to) {
  // Stop can close a video that is held only while playing, so the test of opened has to follow
  // it.
  if (playing) Stop();
  if (!opened) Open();
  if (!opened) return;
  ORVVideoProperties* p = GetVideoProperties();
  const int32_t repeats = p ? p->repeatCount : 0;
  if (mciPath) {
    if (HWND shown = PictureWindow()) ShowWindow(shown, SW_SHOW);
    // Compared as unsigned numbers, an end of -1 is the greatest value: 2000 to -1 plays, 3000 to
    // 1000 does not.
    if (uint32_t(from) > uint32_t(to)) return;
    repeatsLeft = repeats;
    start = uint32_t(from);
    end = uint32_t(to);
    if (!PlayMci(false)) return;
  } else {
    repeatsLeft = repeats;
    const uint32_t last = LastFrame();
    // A missing start means the current frame, so a stopped video goes on where it was. At 40000
    // us, 1000 to 2000 ms is frames 25 to 50; with 40 frames in all, the end is cut to 39. With an
    // unknown length, nothing is cut.
    start = from == -1 ? currentFrame : MsToFrame(uint32_t(from), frameDuration);
    end = to == -1 ? last : MsToFrame(uint32_t(to), frameDuration);
    start = std::min(start, last);
    end = std::min(end, last);
    RestartSoundAt(start);
    currentFrame = start;
    if (DecodeCurrentFrame()) Invalidate();
    ScheduleIn(0);
    // The clock starts last, so the time spent on starting the sound and decoding the first frame
    // is not counted as playing time.
    RestartClock();
  }
  // Set only after the start has worked, so a refused device play sends no start broadcast and has
  // no stop broadcast to follow.
  playing = TRUE;
  SendSyncStarted();
}

void ORVVideo::Stop() {
  if (!opened) return;
  // Only a play that was going on ends.
  if (playing) SendSyncStopped();
  if (mciPath) {
    // Pausing keeps the device's position, from which a later play without a start goes on.
    if (mciDevice) mciSendCommand(mciDevice, MCI_PAUSE, MCI_WAIT, 0);
    if (noticePending) noticeToSkip = 1;
  } else if (soundTrack) {
    if (ORVSoundManager* m = Manager()) m->StopWaveSource(soundTrack.get());
  }
  // Must precede the Close below, which would otherwise call Stop again.
  playing = FALSE;
  ORVVideoProperties* p = GetVideoProperties();
  if (p && (p->flags & ORVVideoProperties::kHoldWhilePlaying)) {
    Close();
    Invalidate();
  }
}

void ORVVideo::Seek(int32_t kind, int32_t value) {
  if (!opened) return;
  if (mciPath) {
    int64_t to = value;
    // For kind 2 the value is added to the length, so it is normally negative: -2000 in a clip of
    // 10000 ms seeks to 8000. If the device does not answer, the value is used as an absolute
    // position, and an unknown kind seeks to 0.
    if (kind == 1 || kind == 2) {
      DWORD_PTR known = 0;
      if (Status(kind == 1 ? MCI_STATUS_POSITION : MCI_STATUS_LENGTH, known)) to += int64_t(known);
    } else if (kind != 0) {
      to = 0;
    }
    MCI_SEEK_PARMS seek{};
    seek.dwTo = DWORD(to);
    mciSendCommand(mciDevice, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
    if (noticePending) noticeToSkip = 1;
    // Seeking interrupts a running play, so it is asked for again. No end is passed, so an earlier
    // end no longer applies and the clip runs to its own end.
    if (playing) {
      MCI_PLAY_PARMS play{};
      play.dwCallback = reinterpret_cast<DWORD_PTR>(mciWindow);
      if (mciSendCommand(mciDevice, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0)
        noticePending = true;
    }
    return;
  }
  // With 100 frames of 40000 us, kind 2 and -1000 ms give 99 - 25, which is frame 74. The clamp
  // keeps the target inside the clip, and a clip with no frames gives 0.
  const int64_t last = frameCount == kNone ? int64_t(INT32_MAX) : int64_t(frameCount) - 1;
  int64_t f = frameDuration ? int64_t(value) * 1000 / int64_t(frameDuration) : 0;
  if (kind == 1)
    f += currentFrame;
  else if (kind == 2)
    f += last;
  else if (kind != 0)
    f = 0;
  f = std::clamp<int64_t>(f, 0, std::max<int64_t>(last, 0));
  if (playing) {
    // The rest of the clip is played whatever end Play was given. The target also becomes start,
    // so later repeats begin there, and the clock restarts because elapsed time is counted from
    // start.
    end = LastFrame();
    start = uint32_t(f);
    RestartSoundAt(start);
    RestartClock();
    ScheduleIn(0);
  }
  currentFrame = uint32_t(f);
  if (DecodeCurrentFrame()) Invalidate();
}

void ORVVideo::PlayFinished() {
  // Reached by a device's notice of a completed play. With repeatCount 2 the first two notices
  // bring repeatsLeft to 1 and then 0 and play again, and the third stops: three plays in all.
  if (repeatsLeft == 0 || !opened) {
    Stop();
    return;
  }
  if (repeatsLeft != -1) --repeatsLeft;
  if (mciPath && !PlayMci(true)) ReportMciFailure(ResourcePath(), kMissingCommand);
}

uint32_t ORVVideo::LastFrame() const { return frameCount == kNone ? kNone : frameCount - 1; }

void ORVVideo::RestartSoundAt(uint32_t frame) {
  if (!soundTrack) return;
  if (ORVSoundManager* m = Manager())
    m->PlayWaveSource(soundTrack.get(), this, 0, int32_t(FrameToMs(frame, frameDuration)), -1);
}

void ORVVideo::RepeatOrStop(bool restartSound) {
  // A count of -1 is left as it is and so repeats without end.
  if (repeatsLeft == -1 || repeatsLeft > 0) {
    currentFrame = start;
    if (repeatsLeft != -1) --repeatsLeft;
    if (restartSound) RestartSoundAt(start);
    RestartClock();
  } else {
    Stop();
    playing = FALSE;
    // The current frame has run past the range by now, so it is set back to end, and a later play
    // without a start goes on from there.
    currentFrame = end;
  }
}

void ORVVideo::Update(uint32_t* due) {
  // Set first so that each early return below leaves the object without a further call.
  if (due) *due = ORVUpdateController::kNever;
  if (!stream || !playing) return;
  const uint32_t now = timeGetTime();
  // Unsigned subtraction still gives the right interval when the system's millisecond counter
  // wraps to 0.
  uint32_t t = now - startTime;
  if (soundTrack)
    if (ORVSoundManager* m = Manager()) {
      // When there is a sound track its position replaces the timer, so that the picture follows
      // what is heard.
      const int32_t position = m->GetWavePosition(soundTrack.get());
      if (position == kTrackFinished)
        t = kPastTheEnd;
      else if (position != -1)
        t = uint32_t(position);
    }
  ORVVideoProperties* p = GetVideoProperties();
  if (p && (p->flags & ORVVideoProperties::kFrameClock)) {
    // The frame is worked out from the time, so a late call skips frames: without sound, 500 ms at
    // 40000 us from start 10 is frame 22.
    currentFrame = uint32_t(t * 1000u) / std::max<uint32_t>(frameDuration, 1) + start;
  } else if (t > lastFrameTime + frameDuration / 1000) {
    // Here each call advances by one frame at most. At 40000 us a step needs more than 40 ms since
    // the last one, and a late call delays the rest instead of skipping.
    ++currentFrame;
    lastFrameTime = t;
  }
  if (currentFrame > end) RepeatOrStop(true);
  // A stop of a video held only while playing has closed it.
  if (!stream) return;
  // Only a frame that changed is decoded and drawn again.
  if (currentFrame != decodedFrame) {
    // With an unknown length end may be kNone, which no frame can pass, so a failed decode marks
    // the end instead. If frames 0 to 29 decode and 30 fails, end becomes 30 and the play repeats
    // or stops.
    if (DecodeCurrentFrame()) {
      Invalidate();
    } else if (currentFrame != 0 && frameCount == kNone) {
      // The stream has just shown its length.
      end = currentFrame;
      RepeatOrStop(false);
      // A repeat has moved currentFrame back to start, and that frame is decoded at once instead
      // of at the next call.
      if (stream && DecodeCurrentFrame()) Invalidate();
    } else {
      // A frame that cannot be decoded is skipped, not tried again.
      decodedFrame = currentFrame;
    }
  }
  // The next call is asked for without delay; the time tests above, not the due time, set the
  // pace.
  if (playing && due) *due = orv::DueIn(now, 0);
}

BOOL ORVVideo::DecodeCurrentFrame() {
  if (!stream) return FALSE;
  int32_t delay = -1;
  // A delay still at -1 means the stream gave none, and frameDuration stays. Otherwise it is in
  // milliseconds, so 70 becomes 70000 us, and the duration can change from frame to frame.
  if (!stream->DecodeFrame(int32_t(currentFrame), delay)) return FALSE;
  decodedFrame = currentFrame;
  // A zero delay would stop the clock: the default rate stands for it.
  if (delay != -1)
    frameDuration = delay > 0 ? uint32_t(int64_t(delay) * 1000) : uint32_t(KZVideoStream::kDefaultMicrosecondsPerFrame);
  ORVVideoProperties* p = GetVideoProperties();
  // The pixels in the key colour differ from frame to frame, so the mask is rebuilt after each
  // decode.
  if (colourKeyMask && p)
    if (ORVDib* frame = stream->GetFrameImage(); frame && !frame->IsEmpty())
      colourKeyMask->BuildMask(*frame, COLORREF(p->colourKey));
  return TRUE;
}

// ---- drawing ------------------------------------------------------------------

void ORVVideo::Draw(const ORVRect& clip, ORVDrawContext* context) {
  // The child window shows the picture on this path, so neither the base nor the children draw
  // anything here.
  if (mciPath) return;
  ORVHotSpot::Draw(clip, context);
}

void ORVVideo::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  if (!context || mciPath) return;
  if (stream) {
    ORVDrawContextState state(*context);
    context->SetClipRect(clip);
    // A mask built from the colour key takes precedence over one the stream supplies.
    ORVDib* mask = colourKeyMask ? colourKeyMask.get() : stream->GetMaskImage();
    ORVDib* image = stream->GetFrameImage();
    ORVRect visibleRect;
    ORVVideoProperties* p = GetVideoProperties();
    if (p && image && !image->IsEmpty() && visibleRect.Intersect(clip, rect) && visibleRect.ExactWidth() > 0 &&
        visibleRect.ExactHeight() > 0) {
      const int32_t width = image->Width(), height = image->Height();
      const ORVRect source(0, 0, width, height);
      const bool masked = mask && !mask->IsEmpty();
      auto place = [&](const ORVRect& target) {
        if (masked)
          context->StretchMaskedDIBits(target, source, image->GetHeader(), mask->GetHeader(), image->GetBits(),
                                       mask->GetBits());
        else
          context->StretchDIBits(target, source, image->GetHeader(), image->GetBits(), DIB_RGB_COLORS, SRCCOPY);
      };
      if (p->GetFit() == ORVVideoProperties::kTiled) {
        if (width > 0 && height > 0) {
          // Rounded up so that a partly used tile still counts: a width of 100 with an image of 32
          // gives 131 / 32 = 4 tiles, the last one reaching 28 past the edge.
          const int64_t across = (rect.ExactWidth() + width - 1) / width;
          const int64_t down = (rect.ExactHeight() + height - 1) / height;
          for (int64_t row = 0; row < down; ++row)
            for (int64_t column = 0; column < across; ++column) {
              const int32_t left = int32_t(rect.left + column * width), top = int32_t(rect.top + row * height);
              place(ORVRect(left, top, left + width, top + height));
            }
        }
      } else {
        place(FittedFrame(rect, width, height));
      }
    }
  }
  // Children are drawn after the picture and so lie on top of it, and they are drawn even if no
  // stream is open.
  DrawChildren(clip, context);
}

// ---- geometry and flags -------------------------------------------------------

void ORVVideo::SetRect(const ORVRect& r) {
  ORVHotSpot::SetRect(r);
  // The child window does not move with the object by itself. The decoder path needs nothing here,
  // as it reads rect at each draw.
  if (mciPath && mciWindow) PlaceWindow();
}

BOOL ORVVideo::IsWidthStretchable() {
  ORVGraphicalObjectProperties* p = GetGraphicalProperties();
  return p && p->imageDrawParams.drawMode != ORVImageDrawParams::kOwnSize ? TRUE : FALSE;
}

BOOL ORVVideo::IsHeightStretchable() { return IsWidthStretchable(); }

BOOL ORVVideo::SupportsDepth(int32_t bitsPerPixel) {
  if (!stream || bitsPerPixel != 8) return TRUE;
  const BITMAPINFOHEADER* format = stream->GetFormat();
  if (!format || format->biBitCount > 8) return FALSE;
  ORVPalette* palette = gORVApp ? gORVApp->GetPalette() : nullptr;
  if (!palette || !palette->GetColourTable()) return FALSE;
  ORVDib* frame = stream->GetFrameImage();
  // The decoded frame's own colour table is preferred; before there is one, the table that follows
  // the stream's format header is used.
  const BITMAPINFO* table =
      frame && frame->GetHeader() ? frame->GetHeader() : reinterpret_cast<const BITMAPINFO*>(format);
  // Both tables must have 256 entries before the comparison, which reads that many from each. A
  // palette that differs in a single entry gives FALSE.
  if (table->bmiHeader.biBitCount != 8 || palette->GetCount() != 256) return FALSE;
  return std::memcmp(table->bmiColors, palette->GetColourTable(), 256 * sizeof(RGBQUAD)) == 0 ? TRUE : FALSE;
}

// A closed video paints no picture, so what lies behind it has to be drawn.
BOOL ORVVideo::IsTransparent() { return opened ? ORVHotSpot::IsTransparent() : TRUE; }

BOOL ORVVideo::IsDynamic() {
  if (!InInteractiveView() || mciPath) return FALSE;
  if (flags.Has(ORVDrawFlags::kSeeThrough)) return TRUE;
  return ORVHotSpot::IsDynamic();
}

BOOL ORVVideo::IsEmpty(BOOL deep) {
  if (mciPath) return TRUE;
  // The base is asked without its children, which are looked at in the last line and only for a
  // deep question. A resource with a file counts as content even while the stream is closed.
  if (!ORVHotSpot::IsEmpty(FALSE)) return FALSE;
  ORVResourceObject* first = FirstResource();
  if (auto* external = dynamic_cast<ORVExternalResourceObject*>(first); external && !external->HasNoFile())
    return FALSE;
  if (dynamic_cast<ORVInternalResourceObject*>(first)) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

BOOL ORVVideo::AreChildrenEmpty() { return mciPath ? TRUE : ORVHotSpot::AreChildrenEmpty(); }

void ORVVideo::ComputeFlags() {
  constexpr uint32_t kSeeThroughMasked = ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask;
  ORVVideoProperties* p = GetVideoProperties();
  if (p && (p->flags & ORVVideoProperties::kColourKey)) flags.bits |= kSeeThroughMasked;
  // Tells whether the picture fills the whole rectangle. If it does not, or no stream is open, the
  // background shows and the see-through bits are set. With the aspect kept, 320 x 240 fills 640 x
  // 480 but not 640 x 400. For the natural and centred fits only an exact match counts, so a
  // larger picture is see-through too.
  bool covers = false;
  if (stream && p) {
    const int32_t width = int32_t(frameRect.ExactWidth()), height = int32_t(frameRect.ExactHeight());
    switch (p->GetFit()) {
      case ORVVideoProperties::kTiled:
        covers = true;
        break;
      case ORVVideoProperties::kStretched:
        covers = !(p->flags & ORVVideoProperties::kKeepAspect) || FittedFrame(rect, width, height) == rect;
        break;
      default:
        covers = width == rect.ExactWidth() && height == rect.ExactHeight();
        break;
    }
  }
  if (!covers) flags.bits |= kSeeThroughMasked;
  ORVHotSpot::ComputeFlags();
}

// ---- registration -------------------------------------------------------------

namespace orv {

void RegisterVideoClasses() {
  // The numbers 1 and 5 are the low and high halves of orv::classid::kPlayerVideo. The factory
  // returns a new object, which belongs to whoever called it.
  ORVClassRegistry::Instance()->Register(
      1, 5, [](uint32_t classId, int32_t number) -> ORVCodedObject* { return new ORVPlayerVideo(classId, number); });
}

}  // namespace orv
