// Transition effects: an image brought onto a target surface step by step,
// either timed by the update controller or run to its end inside Run.
#pragma once

#include <cstdint>

#include "graphics/surface_links.h"
#include "library/rect.h"
#include "platform/types.h"
#include "runtime/fx_manager.h"
#include "runtime/update_controller.h"

class ORVDrawingSurface;
class ORVObjectSurface;
class ORVBitmapObjectSurface;

class ORVFX : public ORVUpdateTarget, public ORVTransitionLink {
 public:
  enum State : int32_t { kIdle = 0, kRunning = 1, kFinished = 2 };

  ORVFX() = default;
  explicit ORVFX(ORVUpdateController* controller) : ORVUpdateTarget(controller) {}
  ~ORVFX() override = default;

  void Paint(const ORVRect& source, const ORVRect& target) override = 0;
  virtual void Start(BOOL reverse);
  BOOL IsFinished() override { return state == kFinished ? TRUE : FALSE; }
  virtual BOOL IsSynchronous(BOOL pageTransition);
  virtual void Run(const ORVRect& rect, BOOL wholePage, BOOL reverse);

  int32_t GetState() const { return state; }

 protected:
  int32_t state = kIdle;
};

class ORVTimedFX : public ORVFX {
 public:
  // The factory's arguments; the new image must be a bitmap surface, the
  // old one (slide shows) an object surface, otherwise they count as none.
  ORVTimedFX(ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage, ORVDrawingSurface* target);
  ~ORVTimedFX() override = default;

  void Start(BOOL reverse) override;
  void Update(uint32_t* due) override;
  BOOL IsSynchronous(BOOL pageTransition) override;
  void Run(const ORVRect& rect, BOOL wholePage, BOOL reverse) override;

  void SetDuration(int32_t ms) { duration = ms; }

  // For tests and the screen buffer.
  int32_t GetTotal() const { return totalSteps; }
  int32_t GetCurrentStep() const { return currentStep; }
  int32_t GetStepsPerUpdate() const { return stepsPerUpdate; }
  ORVBitmapObjectSurface* GetNewImage() const { return newImage; }

 protected:
  virtual void Prepare() = 0;
  virtual int32_t GetTotalSteps() = 0;
  virtual int32_t ComputeStepsPerUpdate();  // total / 100 + 1
  virtual void DrawStep(int32_t step) = 0;
  virtual void Cleanup() = 0;

  // The rectangle given to Run when synchronous, else the new image's bounds.
  ORVRect GetRect();
  ORVRect GetNewBounds();
  // Ends the effect: Cleanup, finished, the final image painted plainly.
  void Finish(uint32_t* due);

  ORVBitmapObjectSurface* newImage = nullptr;  // not owned
  ORVObjectSurface* oldImage = nullptr;        // not owned
  ORVDrawingSurface* target = nullptr;         // not owned
  int32_t reverse = 0;
  uint8_t wholePage = 0;
  uint8_t synchronous = 0;
  ORVRect rect{0, 0, -1, -1};
  int32_t duration = 0;
  int32_t totalSteps = 0;
  int32_t currentStep = -1;
  int32_t stepsPerUpdate = 1;
  uint32_t startTime = 0xFFFFFFFF;
};

// Lets a test or a main loop decide whether Run leaves early on a waiting
// Esc or close command; the publication's flags by default.
namespace orv::fx {
struct ExitFlags {
  bool escapeExits;
  bool closeBoxExits;
};
ExitFlags GetExitFlags();
}  // namespace orv::fx
