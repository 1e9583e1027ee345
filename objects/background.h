// Backgrounds: page objects that fill their rectangle with nothing, one
// colour or a two-colour gradient in one of four directions, then draw the
// objects placed on them. The gradient writes pixels directly at 8 bits
// (dithered into the palette) and at 16 bits (carrying what 5 bits a
// channel lose), and draws one line per colour step at other depths.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "platform/gdi/gdi.h"

class ORVDrawContext;

class ORVBackground : public ORVGraphicalObject {
 public:
  enum FillType : int32_t { kNone = 0, kSolid = 1, kGradient = 2 };
  enum Direction : int32_t { kTopToBottom = 0, kLeftToRight = 1, kTopLeftToBottomRight = 2, kTopRightToBottomLeft = 3 };

  class ORVBackgroundProperties : public ORVGraphicalObject::ORVGraphicalObjectProperties {
   public:
    ORVBackgroundProperties() = default;
    // The graphical record, then the type and the fields it calls for; all
    // of them are required.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    // other must be a background record.
    void CopyFrom(const ORVObjectProperties& other) override;

    int32_t type = kNone;
    COLORREF colour1 = 0xFFFFFF;
    COLORREF colour2 = 0xFFFFFF;
    int32_t direction = kTopLeftToBottomRight;
  };

  ORVBackground(uint32_t classId, int32_t number);
  ~ORVBackground() override = default;

  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  BOOL IsEmpty(BOOL deep) override;
  // A solid fill without a picture on it needs no buffer of its own.
  void ComputeFlags() override;

  virtual ORVBackgroundProperties* GetBackgroundProperties() = 0;

  static void DrawFill(ORVDrawContext* context, int32_t type, const ORVRect& objectRect, const ORVRect& clip,
                       COLORREF colour1, COLORREF colour2, int32_t direction);
  // Pixel gradients over the object rectangle inside the context's clip.
  static void DrawPaletteGradient(ORVDrawContext* context, const ORVRect& objectRect, COLORREF colour1,
                                  COLORREF colour2, int32_t direction);
  static void DrawHighColourGradient(ORVDrawContext* context, const ORVRect& objectRect, COLORREF colour1,
                                     COLORREF colour2, int32_t direction);
  // One line per colour step, clipped to clip.
  static void DrawLineGradient(ORVDrawContext* context, const ORVRect& objectRect, const ORVRect& clip,
                               COLORREF colour1, COLORREF colour2, int32_t direction);
  // The pixels the lines paint, worked out row by row and copied to a
  // 24- or 32-bit device in bands: the lines' result at the cost of a copy.
  static void DrawRowGradient(ORVDrawContext* context, const ORVRect& objectRect, const ORVRect& clip,
                              COLORREF colour1, COLORREF colour2, int32_t direction);

 protected:
  ORVBackground(const ORVBackground& source) : ORVGraphicalObject(source) {}
};

class ORVPlayerBackground : public ORVBackground {
 public:
  ORVPlayerBackground(uint32_t classId, int32_t number) : ORVBackground(classId, number) {}
  ~ORVPlayerBackground() override = default;

  ORVObject* Clone() const override;
  ORVBackgroundProperties* GetBackgroundProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerBackground(const ORVPlayerBackground& source);

  ORVBackgroundProperties properties;
};
