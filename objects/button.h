// Push buttons: hot spots that draw a bevelled face (optionally inside a
// black frame) and/or one of three state pictures, show themselves pressed
// while a button or a key with an event is held, highlighted while the
// pointer is over them, and may take their hits from the up picture's
// opaque pixels.
#pragma once

#include <cstdint>

#include "objects/hot_spot.h"
#include "orvfile/object_code.h"
#include "platform/types.h"

class ORVGfxImage;

class ORVButton : public ORVHotSpot {
 public:
  enum ButtonState : int16_t { kUp = 1, kDown = 2, kHighlighted = 3 };

  enum Flags : uint16_t {
    kBevel = 0x1,          // frame, bevel and face
    kImages = 0x2,         // the state pictures
    kImageHitTest = 0x4,   // with kImages: hits only on the up picture's opaque pixels
    kShiftImage = 0x8,     // without kBevel: the pictures move with the state
    kBlackFrame = 0x10,    // with kBevel: a black line around the bevel
  };

  class ORVButtonProperties : public ORVHotSpot::ORVHotSpotProperties {
   public:
    ORVButtonProperties() = default;
    // From the next unnamed sub-folder: the hot-spot record, then the
    // button's fields, all required.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    // other must be a button record.
    void CopyFrom(const ORVObjectProperties& other) override;

    uint16_t flags = kBevel | kBlackFrame;
    ORVObjectCode upImage, downImage, highlightedImage;  // not set: all -1
    COLORREF faceColour = 0xC0C0C0;
    COLORREF lightColour = 0xFFFFFF;  // top and left when up
    COLORREF darkColour = 0;          // bottom and right when up
    int16_t bevelWidth = 2;           // also the shift of the pressed content
  };

  ORVButton(uint32_t classId, int32_t number);
  ~ORVButton() override;

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Attach(ORVPageInstance* instance, int32_t visible) override;
  void Detach(int32_t flag) override;
  void Show(int32_t depth) override;
  void Hide(int32_t depth) override;
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  BOOL SupportsDepth(int32_t bitsPerPixel) override;
  BOOL IsEmpty(BOOL deep) override;
  void ComputeFlags() override;
  BOOL IsActive() override;
  BOOL HitTest(int32_t x, int32_t y) override;
  void OnLeftDown(int32_t modifiers) override;
  void OnLeftClick(int32_t modifiers) override;
  void OnRightDown(int32_t modifiers) override;
  void OnRightClick(int32_t modifiers) override;
  void OnMouseEnter(int32_t modifiers) override;
  void OnMouseLeave(int32_t modifiers) override;
  void OnKeyDown(uint16_t key) override;
  void OnKeyUp(uint16_t key) override;

  virtual ORVButtonProperties* GetButtonProperties() = 0;

  // The state pictures from the children the record names; a code that
  // names no picture leaves its state without one.
  void LoadImages();
  void FreeImages();

  int16_t GetButtonState() const { return buttonState; }
  ORVGfxImage* GetUpImage() const { return upImage; }
  ORVGfxImage* GetDownImage() const { return downImage; }
  ORVGfxImage* GetHighlightedImage() const { return highlightedImage; }

 protected:
  // Starts up, without pictures.
  ORVButton(const ORVButton& source);

  void DrawStateImage(const ORVRect& clip, ORVDrawContext* context);

 private:
  void SetButtonState(int16_t state);
  // The picture the state shows: its own, else the up picture's.
  ORVGfxImage* StateImage() const;
  void DrawBevel(ORVDrawContext* context, const ORVButtonProperties& p);
  ORVGfxImage* MakeImage(const ORVObjectCode& imageCode);

  ORVGfxImage* upImage = nullptr;           // owned
  ORVGfxImage* downImage = nullptr;         // owned
  ORVGfxImage* highlightedImage = nullptr;  // owned
  int16_t buttonState = kUp;
};

class ORVPlayerButton : public ORVButton {
 public:
  ORVPlayerButton(uint32_t classId, int32_t number);
  ~ORVPlayerButton() override = default;

  ORVObject* Clone() const override;
  ORVButtonProperties* GetButtonProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerButton(const ORVPlayerButton& source);

  ORVButtonProperties properties;
};
