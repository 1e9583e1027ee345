// Slide shows: hot spots that show one picture at a time, each slide for its
// own time and brought in by its own transition effect, in order or
// shuffled, a number of passes or endlessly; or, in folder mode, every
// picture file a folder pattern finds, all with the first slide's time and
// effect. Two surface slots hold the outgoing and the incoming slide while
// an effect runs between them. Each tick the show posts itself carries a
// number: only the one it waits for moves it on, so a tick left queued by a
// manual change, a pause or a stop never runs a second chain of ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/hot_spot.h"
#include "orvfile/object_code.h"
#include "runtime/fx_manager.h"
#include "runtime/random_order.h"

class ORVSlideshow : public ORVHotSpot {
 public:
  enum Flags : uint16_t { kStartsItself = 0x1, kShuffled = 0x2, kFolderMode = 0x4 };
  static constexpr int16_t kEndless = -1;
  // One step of the event queue's grid. A shorter delay can fall due in the
  // step the tick runs in, and the queue would hand the show its tick again
  // and again inside that one step, while effects, which move only between
  // ticks, stand still.
  static constexpr uint32_t kQueueStepMs = 55;
  // How long a tick waits for an effect still running before it looks again.
  static constexpr uint32_t kEffectWaitMs = kQueueStepMs;
  // The shortest time a slide stays, also for a duration of 0 or less.
  static constexpr uint32_t kShortestSlideMs = kQueueStepMs;

  class ORVSlideshowProperties : public ORVHotSpot::ORVHotSpotProperties {
   public:
    ORVSlideshowProperties() = default;
    // The hot-spot record, then flags, loops and the slide count, the
    // durations and slide codes (all required), then one FX params folder
    // per slide. A negative count reads as none.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return nullptr; }
    // Slides, durations, effects (when the other has them), flags and
    // loops, then the hot-spot part; other must be a slide-show record.
    void CopyFrom(const ORVObjectProperties& other) override;

    int32_t GetSlideCount() const { return static_cast<int32_t>(durations.size()); }
    // Entry i's values; out of range: no slide, 0 ms, no effect.
    ORVObjectCode GetSlide(int32_t i) const;
    int32_t GetDuration(int32_t i) const;
    const ORVFXManager::FXParams* GetEffect(int32_t i) const;

    uint16_t flags = kStartsItself;
    int16_t loops = 0;  // further passes after the first; -1 endless
    // One entry per slide in each; effects may be absent as a whole.
    std::vector<int32_t> durations;
    std::vector<ORVObjectCode> slides;
    std::vector<std::unique_ptr<ORVFXManager::FXParams>> effects;
  };

  // Posted by a show to itself for the end of a slide's time.
  class ORVSlideshowTickObjectAction : public ORVObjectAction {
   public:
    ORVSlideshowTickObjectAction() : ORVObjectAction(0, 0) { actionCode = orv::action::kSlideTick; }
    ORVObjectAction* Clone() const override { return new ORVSlideshowTickObjectAction(*this); }

    int32_t sequence = -1;
  };

  ORVSlideshow(uint32_t classId, int32_t number);
  ~ORVSlideshow() override = default;

  virtual ORVSlideshowProperties* GetSlideshowProperties() = 0;

  // The slide verbs (200 to 210) and the show's own tick (400).
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Attach(ORVPageInstance* instance, int32_t visible) override;
  void Detach(int32_t flag) override;
  void Start() override;
  void Hide(int32_t depth) override;
  void OnShowFinished() override;
  // Both surface slots, so each picture of a change has its own.
  void CreateSurfaces(ORVView* forView) override;
  // The current slide's picture, loaded for this drawing only.
  void DrawImage(const ORVRect& clip, ORVDrawContext* context) override;
  BOOL IsWidthStretchable() override;
  BOOL IsHeightStretchable() override;
  BOOL IsEmpty(BOOL deep) override;
  BOOL SupportsDepth(int32_t bitsPerPixel) override;
  void ComputeFlags() override;

  void Play();
  void PlayFrom(int32_t slide);
  void Stop();
  void Pause();
  void ShowSlide(int32_t slide);
  // sequence: the tick's number; a tick from elsewhere (a publication's
  // action) counts as the one awaited.
  void Tick(int32_t sequence);
  // FALSE when the wrap the step needs is refused.
  BOOL Step(BOOL backward);

  int32_t GetCurrentSlide() const { return currentSlide; }
  int32_t GetSlideTotal() const { return slideTotal; }
  int32_t GetLoopCounter() const { return loopCounter; }
  // The number of the tick the show waits for; -1: none.
  int32_t GetAwaitedTick() const { return awaitedTick; }
  BOOL IsPlaying() const { return playing; }
  const std::vector<std::string>& GetFolderPictures() const { return folderPictures; }

 protected:
  ORVSlideshow(const ORVSlideshow& source);

  // Brings the current slide in (with its effect) when it is not the one
  // last brought in, and schedules the next tick while playing.
  void ShowCurrent();
  void LoadSlideImage();
  void ListFolderImages();

 private:
  BOOL FolderMode();
  BOOL Shuffled();
  // The record entry that serves the current slide: 0 in folder mode.
  int32_t EntryOfCurrent();
  // A wrap is allowed while passes remain; every wrap asked for counts.
  BOOL LoopCheck();
  // Posts the next tick, the only one awaited from now on.
  void PostTick(uint32_t delayMs);
  // The tick queued is left to pass without effect.
  void DropAwaitedTick() { awaitedTick = -1; }
  // How long the slide of that record entry stays, kept to the shortest.
  uint32_t SlideTime(int32_t entry);
  void StartsItself();
  // The resource object a slide code names, anywhere below the show.
  ORVResourceObject* SlideResource(const ORVObjectCode& slide);
  // The picture surface of a slot: its 24-bit pair's shown face when it has one.
  ORVDrawingSurface* SlotSurface(int32_t slot);

  int32_t currentSlide = 0;
  int32_t loopCounter = 0;
  BOOL playing = 0;
  int32_t awaitedTick = -1;
  int32_t lastTickSequence = -1;
  BOOL nothingChangedYet = 1;
  int32_t lastShown = -1;
  ORVRandomOrder order;
  std::vector<std::string> folderPictures;  // full paths, as listed
  int32_t slideTotal = 0;                   // n
};

class ORVPlayerSlideshow : public ORVSlideshow {
 public:
  ORVPlayerSlideshow(uint32_t classId, int32_t number) : ORVSlideshow(classId, number) {}
  ~ORVPlayerSlideshow() override = default;

  // Own folder, the record, then the children.
  void Read(ORVFile& file) override;
  ORVObject* Clone() const override;
  ORVSlideshowProperties* GetSlideshowProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerSlideshow(const ORVPlayerSlideshow& source);

  ORVSlideshowProperties properties;
};
