// Borders: page objects that draw a frame along the edge of their
// rectangle (a plain or rounded line, a triple line, a graduated band, an
// ellipse, a picture, a raised or sunken bevel) and then their children
// inside it. Rounded shapes, ellipses and pictures make what lies outside
// them transparent in the target's mask, cutting the corners of whatever
// the border sits on. Text lays itself out in the inner rectangle.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "orvfile/object_code.h"
#include "platform/gdi/gdi.h"

class ORVDrawContext;
class ORVGfxImage;

class ORVBorder : public ORVGraphicalObject {
 public:
  enum Type : int32_t {
    kNone = 0, kLine = 1, kTripleLine = 2, kGraduated = 3, kEllipse = 4, kImage = 5, kRaised = 100, kSunken = 101,
  };
  static constexpr COLORREF kImageKey = 0xFF00FF;

  class ORVBorderProperties : public ORVGraphicalObject::ORVGraphicalObjectProperties {
   public:
    ORVBorderProperties() = default;
    // The graphical record, then every field of the frame, each taking its
    // short-record value when the record has ended.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    // other must be a border record.
    void CopyFrom(const ORVObjectProperties& other) override;

    int32_t type = kNone;
    int16_t width = 1;
    int16_t cornerRadius = 0;
    COLORREF colour1 = 0xFFFFFF;
    COLORREF colour2 = 0;
    int16_t shade = 256;  // 256 solid bevel lines, less tints them
    ORVObjectCode image{0, 0, 0};
  };

  ORVBorder(uint32_t classId, int32_t number);
  ~ORVBorder() override;

  void Detach(int32_t flag) override;
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  BOOL IsEmpty(BOOL deep) override;
  // See-through and masked, never buffered; a rounded, elliptic or
  // picture frame gives its parent a masked buffer whose corners it cuts.
  void ComputeFlags() override;

  virtual void DrawBorder(const ORVRect& clip, ORVDrawContext* context);
  virtual ORVBorderProperties* GetBorderProperties() = 0;

  // What the frame leaves free inside the object rectangle.
  void GetInnerRect(ORVRect& out);

 protected:
  ORVBorder(const ORVBorder& source) : ORVGraphicalObject(source) {}

 private:
  void DrawLine(ORVDrawContext* context, const ORVBorderProperties& p);
  void DrawTripleLine(ORVDrawContext* context, const ORVBorderProperties& p);
  void DrawGraduated(ORVDrawContext* context, const ORVBorderProperties& p);
  void DrawEllipseFrame(ORVDrawContext* context, const ORVBorderProperties& p);
  void DrawImageFrame(ORVDrawContext* context, const ORVBorderProperties& p);
  void DrawBevel(ORVDrawContext* context, const ORVBorderProperties& p);
  void DeleteBorderImage();

  ORVGfxImage* borderImage = nullptr;  // owned; held only while it draws
};

class ORVPlayerBorder : public ORVBorder {
 public:
  ORVPlayerBorder(uint32_t classId, int32_t number) : ORVBorder(classId, number) {}
  ~ORVPlayerBorder() override = default;

  ORVObject* Clone() const override;
  ORVBorderProperties* GetBorderProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerBorder(const ORVPlayerBorder& source);

  ORVBorderProperties properties;
};
