// The video object: a hot spot that plays an AVI file, an FLI/FLC animation
// or an internal frame stream. On the MCI path the platform's media player
// plays the file in a child window over the object; on the own path a video
// stream decodes frames that the object draws into its surface on the
// clock, with an AVI's sound track on the wave channel. Play, Stop and Seek
// arrive as video actions; start and end go out as the broadcasts 700/701.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/run_view.h"
#include "library/rect.h"
#include "library/string.h"
#include "objects/hot_spot.h"
#include "platform/mm/mci.h"
#include "platform/types.h"
#include "runtime/update_controller.h"

class KZVideoStream;
class ORVDib;
class ORVResourceObject;
class ORVVideoObjectAction;
class ORVVideoWaveSource;

namespace orv::classid {
constexpr uint32_t kPlayerVideo = 1u | 5u << 16;
}  // namespace orv::classid

class ORVVideo : public ORVHotSpot, public ORVRunView::ChildWindowCallback, public ORVUpdateTarget {
 public:
  class ORVVideoProperties : public ORVHotSpot::ORVHotSpotProperties {
   public:
    // Flag bits.
    static constexpr uint16_t kFitMask = 0x03;
    static constexpr uint16_t kKeepAspect = 0x04;
    static constexpr uint16_t kAutoPlay = 0x08;
    static constexpr uint16_t kMciPath = 0x10;
    static constexpr uint16_t kColourKey = 0x20;
    static constexpr uint16_t kFrameClock = 0x40;
    static constexpr uint16_t kHoldWhilePlaying = 0x80;
    // Fits (flags & kFitMask).
    enum Fit : uint16_t { kNatural = 0, kTiled = 1, kStretched = 2, kCentred = 3 };

    // From the next sub-folder: flags, repeat count and colour key
    // (required), the mute byte, then the hot-spot record in its own folder.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    void CopyFrom(const ORVObjectProperties& other) override;

    uint16_t GetFit() const { return flags & kFitMask; }

    uint16_t flags = 0;
    int16_t repeatCount = 0;  // -1 forever; n plays n + 1 times
    int32_t colourKey = -1;   // COLORREF, or a palette index with 0x1000000
    uint8_t mute = 0;
  };

  ORVVideo(uint32_t classId, int32_t number);
  ~ORVVideo() override;

  virtual BOOL OpenStream(int32_t resourceType, ORVResourceObject* resource);
  virtual ORVVideoProperties* GetVideoProperties() = 0;

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Attach(ORVPageInstance* instance, int32_t showing) override;
  void Detach(int32_t flag) override;
  void Start() override;
  void Show(int32_t depth) override;
  void Hide(int32_t depth) override;
  void Draw(const ORVRect& clip, ORVDrawContext* context) override;
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  void SetRect(const ORVRect& rect) override;
  BOOL IsWidthStretchable() override;
  BOOL IsHeightStretchable() override;
  BOOL SupportsDepth(int32_t bitsPerPixel) override;
  BOOL IsTransparent() override;
  BOOL IsDynamic() override;
  BOOL IsEmpty(BOOL deep) override;
  BOOL AreChildrenEmpty() override;
  void ComputeFlags() override;

  // ORVRunView::ChildWindowCallback: the MCI device's completion notices.
  int32_t HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // ORVUpdateTarget: the own path's frame clock.
  void Update(uint32_t* due) override;

  // from, to: ms, -1 not given.
  void Play(int32_t from, int32_t to);
  void Stop();
  // kind 0 absolute, 1 from the current position, 2 from the end; value ms.
  void Seek(int32_t kind, int32_t value);

  // State, for the view and tests.
  BOOL IsOpened() const { return opened; }
  BOOL IsPlaying() const { return playing; }
  BOOL IsOnMciPath() const { return mciPath; }
  uint32_t GetCurrentFrame() const { return currentFrame; }
  uint32_t GetFrameCount() const { return frameCount; }
  uint32_t GetFrameDuration() const { return frameDuration; }
  int32_t GetRepeatsLeft() const { return repeatsLeft; }
  uint32_t GetStart() const { return start; }
  uint32_t GetEnd() const { return end; }
  MCIDEVICEID GetMciDevice() const { return mciDevice; }
  HWND GetMciWindow() const { return mciWindow; }
  KZVideoStream* GetStream() const { return stream.get(); }
  ORVVideoWaveSource* GetSoundTrack() const { return soundTrack.get(); }
  const ORVRect& GetFrameRect() const { return frameRect; }
  bool IsAnimationDevice() const { return animationDevice != 0; }
  bool IsNoticeToSkip() const { return noticeToSkip != 0; }

 protected:
  ORVVideo(const ORVVideo& source);

 private:
  void Open();
  void OpenMci();
  void Close();
  // Places the MCI window (or the animation device's own) over the
  // object's rectangle by the fit.
  void PlaceWindow();
  void PlayFinished();
  // An MCI_STATUS item of the device; FALSE when it does not answer.
  BOOL Status(DWORD item, DWORD_PTR& value);
  // The window the device shows its picture in: the animation device's
  // own, which the object's window would otherwise cover; else the object's.
  HWND PictureWindow();
  // Plays on the device from start to end; a repeat of a play from the
  // current position starts from 0.
  BOOL PlayMci(bool repeat);
  // The Play action's auto-play post (flag 0x08).
  void PostAutoPlay();
  BOOL DecodeCurrentFrame();
  // Repeats from start or stops at end, when the current frame is past it.
  void RepeatOrStop(bool restartSound);
  void RestartSoundAt(uint32_t frame);
  // The own path's clock starts again from the current frame.
  void RestartClock() {
    startTime = timeGetTime();
    lastFrameTime = 0;
  }
  // The last frame, or none when the count is unknown.
  uint32_t LastFrame() const;
  // The first resource child and its path, for MCI and AVI; empty when none.
  ORVResourceObject* FirstResource();
  KZString ResourcePath();
  // Tells the user that the device would not take the file at path.
  void ReportMciFailure(const KZString& path, int32_t code);
  // The frame rectangle placed for a fit inside r.
  ORVRect FittedFrame(const ORVRect& r, int32_t width, int32_t height);
  void ReleaseStream();

  MCIDEVICEID mciDevice = 0;
  HWND mciWindow = nullptr;
  int32_t repeatsLeft = 0;
  BOOL opened = 0;
  BOOL playing = 0;
  BOOL mciPath = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t lastFrameTime = 0;
  std::unique_ptr<KZVideoStream> stream;
  uint32_t startTime = 0;
  uint32_t currentFrame = 0;
  std::unique_ptr<ORVVideoWaveSource> soundTrack;
  ORVRect frameRect{0, 0, -1, -1};
  std::unique_ptr<ORVDib> colourKeyMask;
  uint32_t frameCount = 0;
  uint32_t frameDuration = 0;  // us
  HPALETTE mciPalette = nullptr;
  uint8_t animationDevice = 0;
  uint8_t noticeToSkip = 0;
  // A notified MCI play has been asked for and its notice has not come:
  // only then can a Stop or Seek make a notice stale.
  bool noticePending = false;
  // The frame last decoded, so an unchanged frame is neither decoded nor
  // drawn again.
  uint32_t decodedFrame = 0xFFFFFFFF;
};

class ORVPlayerVideo : public ORVVideo {
 public:
  ORVPlayerVideo(uint32_t classId, int32_t number) : ORVVideo(classId, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVVideoProperties* GetVideoProperties() override { return &properties; }
  ORVObject* Clone() const override { return new ORVPlayerVideo(*this); }

 protected:
  ORVPlayerVideo(const ORVPlayerVideo& source) : ORVVideo(source) { properties.CopyFrom(source.properties); }

 private:
  ORVVideoProperties properties;
};

namespace orv {
// Registers the video object's leaf (1,5) with the class registry.
void RegisterVideoClasses();
}  // namespace orv
