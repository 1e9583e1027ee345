// Animation controllers: invisible children that move their parent, a
// graphical object, along a timed path, bouncing inside its bounds, or
// flying it in from and out to the edge. Each step places the object by the
// time elapsed, so the speed does not depend on how often steps run.
#pragma once

#include <cstdint>
#include <vector>

#include "library/rect.h"
#include "runtime/object.h"
#include "runtime/update_controller.h"

class ORVFrame;
class ORVGraphicalObject;
class ORVPage;
class ORVPageInstance;

namespace orv::classid {
constexpr uint32_t kAnimationController = 0u | 9u << 16;
}  // namespace orv::classid

class ORVAnimationController : public ORVObject, public ORVUpdateTarget {
 public:
  // The movements; any other stored value moves along the path.
  enum Type : int32_t {
    kPath = 0, kBounce = 1, kFlyIn = 2, kFlyOut = 3, kVerticalBounce = 4, kHorizontalBounce = 5,
  };

  // Positions of the moved object's centre, each reached `duration` ms after
  // the previous one (the first point's duration is not used).
  class ORVAnimationPath {
   public:
    struct Entry {
      int32_t x;
      int32_t y;
      uint16_t duration;
      uint16_t value;  // carried along, not used by the player
    };
    // Where the path stands `t` ms after its first point.
    struct Position {
      int32_t x;
      int32_t y;
      bool goesOn;  // false: the path has ended (or is empty)
    };

    Position Lookup(uint32_t t) const;
    void Append(const Entry& e) { entries.push_back(e); }
    void Clear() { entries.clear(); }
    int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }
    const Entry& At(int32_t i) const { return entries[size_t(i)]; }
    const std::vector<Entry>& Entries() const { return entries; }

   private:
    std::vector<Entry> entries;
  };

  class ORVAnimationControllerProperties : public ORVObject::ORVObjectObjectProperties {
   public:
    ORVAnimationControllerProperties() = default;
    // From the sub-folder with the all-zero 8-byte id inside the
    // controller's folder: the events, the path, the type, then the speeds,
    // angles, limit and durations. A required field that ran short throws,
    // and the parent drops the controller.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    void CopyFrom(const ORVObjectProperties& other) override;

    ORVAnimationPath path;
    int32_t type = kPath;
    int16_t speed = 1;  // bounces: pixels per 10 ms; negative starts left or up
    int16_t flyInAngle = 0;  // degrees clockwise from straight up
    uint16_t flyInDuration = 1000;
    int16_t flyOutAngle = 0;
    uint16_t flyOutDuration = 1000;
    int16_t reversalLimit = -1;  // -1: never
  };

  ORVAnimationController(uint32_t classId, int32_t number);
  ~ORVAnimationController() override;

  // The controller takes no action, not even the synchronisation cues.
  BOOL ReceiveAction(ORVObjectAction*, ORVActionContext&) override { return FALSE; }
  void Attach(ORVPageInstance* instance, int32_t flag) override;
  void Detach(int32_t flag) override;

  virtual BOOL IsAnimationController() { return TRUE; }
  virtual void StartAnimation();
  virtual void StopAnimation();
  virtual ORVAnimationControllerProperties* GetAnimationProperties() = 0;

  // One step; due again at once while running, else never.
  void Update(uint32_t* due) override;

  bool IsRunning() const { return running; }
  ORVGraphicalObject* GetMovedObject() const { return movedObject; }
  int32_t GetReversals() const { return reversals; }

  // The point on the edge of `edge` in the direction `angle` (degrees,
  // clockwise from up) from `centre`.
  static ORVPoint EdgePoint(const ORVRect& edge, const ORVPoint& centre, double angle);

 protected:
  ORVAnimationController(const ORVAnimationController& source);

 private:
  void FindContext();
  ORVRect GetBounds() const;
  ORVPoint FrameOrigin() const;
  // Replaces the record's path with one from the edge to the object's
  // place (fly in) or back (fly out).
  void BuildFlyPath(ORVAnimationControllerProperties& p, bool flyIn);
  void StepPath(uint32_t now);
  void StepBounce(uint32_t now);
  void StepAxisBounce(uint32_t now, bool vertical);

  ORVFrame* frame = nullptr;
  ORVGraphicalObject* movedObject = nullptr;
  ORVPageInstance* pageInstance = nullptr;
  ORVPage* page = nullptr;
  bool running = false;
  uint32_t startTime = 0xFFFFFFFF;
  ORVRect savedRect{0, 0, -1, -1};
  int32_t reversals = 0;
  bool settling = false;
  int32_t dx = 0;
  int32_t dy = 0;
  ORVRect baseRect{0, 0, -1, -1};
};

class ORVPlayerAnimationController : public ORVAnimationController {
 public:
  ORVPlayerAnimationController(uint32_t classId, int32_t number) : ORVAnimationController(classId, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVAnimationControllerProperties* GetAnimationProperties() override { return &properties; }
  ORVObject* Clone() const override;

 private:
  ORVPlayerAnimationController(const ORVPlayerAnimationController& source);

  ORVAnimationControllerProperties properties;
};
