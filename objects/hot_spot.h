// Hot spots: the graphical objects that react to the pointer and the keys.
// A small press/hover state turns presses, releases, double clicks, enter
// and leave into mouse triggers and keys into keyboard triggers, repeats a
// held press, switches the hover and pressed cursors, drives drags, and
// answers whether an input action was consumed. Buttons, frames, images and
// the other interactive kinds derive from it.
#pragma once

#include <cstdint>

#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "orvfile/resource_identifier.h"
#include "runtime/object_action.h"

class ORVKeyboardObjectAction;

class ORVHotSpot : public ORVGraphicalObject {
 public:
  // Press/hover states.
  enum State : int32_t { kLeftPressed = 0, kRightPressed = 1, kInside = 2, kOutside = 3 };

  // Pass-through bits: a set bit lets the action go on to the objects below.
  enum PassThrough : uint32_t {
    kPassPresses = 0x1, kPassReleases = 0x2, kPassMoves = 0x10, kPassLeftDoubleClicks = 0x20,
    kPassRightDoubleClicks = 0x40,
  };

  // Mouse trigger codes, ORed with the trigger's modifier bits.
  enum MouseCode : int16_t {
    kTriggerLeftDown = 1, kTriggerLeftClick = 2, kTriggerLeftDoubleClick = 3, kTriggerRightDown = 4,
    kTriggerRightClick = 5, kTriggerRightDoubleClick = 6, kTriggerEnter = 7, kTriggerLeave = 8,
  };

  // Repeat delays of a held press.
  static constexpr uint32_t kFirstRepeatDelay = 400;
  static constexpr uint32_t kRepeatDelay = 100;

  class ORVHotSpotProperties : public ORVGraphicalObject::ORVGraphicalObjectProperties {
   public:
    ORVHotSpotProperties() = default;
    // From the next unnamed sub-folder: the graphical record, the
    // pass-through byte (required), the hover and pressed cursors, the
    // auto-repeat byte (0 when the record has ended).
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    // Copies only the press, release and move pass-through bits, the
    // cursors and auto-repeat, then the graphical part.
    void CopyFrom(const ORVObjectProperties& other) override;

    uint32_t passThrough = 0xFF;
    ORVExternalResourceIdentifier hoverCursor;
    ORVExternalResourceIdentifier pressedCursor;  // empty: the hover cursor
    uint8_t autoRepeat = 0;
  };

  // Posted by a hot spot to itself while a press is held; never read.
  class ORVHotspotAutoRepeatObjectAction : public ORVObjectAction {
   public:
    ORVHotspotAutoRepeatObjectAction() : ORVObjectAction(0, 0) { actionCode = orv::action::kAutoRepeat; }
    ORVObjectAction* Clone() const override { return new ORVHotspotAutoRepeatObjectAction(*this); }

    int32_t sequence = -1;
    uint8_t rightButton = 0;
    int32_t modifiers = 0;  // trigger form: 0x10 Ctrl, 0x20 Alt, 0x40 Shift
    int32_t x = 0;
    int32_t y = 0;
  };

  ORVHotSpot(uint32_t classId, int32_t number);
  ~ORVHotSpot() override = default;

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  // Each visit of the page starts with the pointer outside and no press held.
  void Attach(ORVPageInstance* instance, int32_t visible) override;
  void Hide(int32_t depth) override;

  virtual BOOL IsActive() { return TRUE; }
  virtual BOOL HitTest(int32_t x, int32_t y);
  virtual BOOL HandleLeftDown(ORVGraphicalObjectAction* action);
  virtual BOOL HandleLeftUp(ORVGraphicalObjectAction* action);
  virtual BOOL HandleLeftDoubleClick(ORVGraphicalObjectAction* action);
  virtual BOOL HandleRightDown(ORVGraphicalObjectAction* action);
  virtual BOOL HandleRightUp(ORVGraphicalObjectAction* action);
  virtual BOOL HandleRightDoubleClick(ORVGraphicalObjectAction* action);
  virtual BOOL HandleMouseMove(ORVGraphicalObjectAction* action);
  virtual BOOL HandleKeyDown(ORVKeyboardObjectAction* action);
  virtual BOOL HandleKeyUp(ORVKeyboardObjectAction* action);
  virtual BOOL HandleCharacter(ORVKeyboardObjectAction* action);
  virtual void OnLeftDown(int32_t modifiers);
  virtual void OnLeftClick(int32_t modifiers);
  virtual void OnLeftDoubleClick(int32_t modifiers);
  virtual void OnRightDown(int32_t modifiers);
  virtual void OnRightClick(int32_t modifiers);
  virtual void OnRightDoubleClick(int32_t modifiers);
  virtual void OnMouseEnter(int32_t modifiers);
  virtual void OnMouseLeave(int32_t modifiers);
  virtual void OnKeyDown(uint16_t key);
  virtual void OnKeyUp(uint16_t) {}
  virtual void OnCharacter(uint16_t) {}

  // The property record as the hot-spot record (null for a kind without).
  ORVHotSpotProperties* GetHotSpotProperties();

  int32_t GetState() const { return state; }
  int32_t GetRepeatSequence() const { return repeatSequence; }

  // The pointer action's modifier bits (1 Ctrl, 2 Alt, 4 Shift) in the
  // mouse trigger's form.
  static int32_t TriggerModifiers(int32_t actionModifiers);

 protected:
  ORVHotSpot(const ORVHotSpot& source);

  void ShowHoverCursor();
  void ShowPressedCursor();

  int32_t state = kOutside;
  int32_t repeatSequence = -1;
  int32_t nextSequence = 0;

 private:
  BOOL HandleDown(ORVGraphicalObjectAction* action, bool right);
  BOOL HandleUp(ORVGraphicalObjectAction* action, bool right);
  void AutoRepeat(const ORVHotspotAutoRepeatObjectAction& action);
  void PostRepeat(uint32_t delay, int32_t sequence, bool right, int32_t modifiers, int32_t x, int32_t y);
  void FireMouse(int32_t code, int32_t modifiers);
  // The answer for a hit: consumed unless the pass-through bit is set.
  BOOL Consumed(uint32_t bit);
  void RequestCursor(const ORVExternalResourceIdentifier* identifier);
};
