// The property records of the transition effects, one holder per record kind
// (Block and Jigsaw share one). Each reads itself from the folder named by
// its class code.
#pragma once

#include <cstdint>
#include <tuple>

#include "runtime/fx_manager.h"

class ORVRecordReader;

namespace orv::fx {
// Packs category 3 into the low 16 bits and the type into the high 16, so Key(7) is 0x00070003.
constexpr uint32_t Key(uint16_t type) { return 3u | uint32_t(type) << 16; }
constexpr uint32_t kBlockKey = Key(7), kBlindKey = Key(8), kScrollKey = Key(9), kFadeKey = Key(10),
                   kPixelKey = Key(11), kSlideKey = Key(27), kZoomKey = Key(28), kShapeKey = Key(29);
// True for the eight keys above and false for any other id.
bool IsEffectRecordClass(uint32_t classId);
}  // namespace orv::fx

// Shared frame: the record's folder opened by its class code around ReadOwn.
template <typename Self, uint32_t kKey>
class ORVFXRecord : public ORVFXManager::FXProperties {
 public:
  // The default constructor gives the kind's own key and number 0; the other takes both from the
  // caller, as the registered factories do.
  ORVFXRecord() : FXProperties(kKey, 0) {}
  ORVFXRecord(uint32_t classId, int32_t number) : FXProperties(classId, number) {}
  void Read(ORVFile& file) override;
  // Self is the deriving class, so its copy constructor copies the fields of that kind as well.
  // The caller receives a new object. The cast holds as long as each class passes itself as Self.
  ORVFXManager::FXProperties* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
  BOOL IsEqual(const ORVFXManager::FXProperties& other) const override {
    // A record of another kind fails the cast and compares unequal. Between records of one kind
    // the fields alone decide; class id and number are not compared.
    auto* o = dynamic_cast<const Self*>(&other);
    return o && static_cast<const Self&>(*this).Fields() == o->Fields() ? TRUE : FALSE;
  }

 protected:
  // Called by Read while the record is open. An implementation must take the fields in file order,
  // since each read moves on to the next one.
  virtual void ReadOwn(ORVRecordReader& reader) = 0;
};

class ORVFadeFXRecords {
 public:
  // Passes itself to the base, which thereby reaches Fields without a virtual call; a virtual one
  // could not return a different tuple type for each kind.
  class FadeFXProperties : public ORVFXRecord<FadeFXProperties, orv::fx::kFadeKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    // A field missing from this list is ignored by IsEqual, so a new field belongs here as well as
    // in ReadOwn.
    auto Fields() const { return std::make_tuple(duration, steps, colour); }
    // Sixteen bits wide, like the field in the file, so it reaches 32767 at most.
    int16_t duration = 500;
    int16_t steps = 8;
    int32_t colour = -1;  // cross-fade

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVPixelFXRecords {
 public:
  class PixelFXProperties : public ORVFXRecord<PixelFXProperties, orv::fx::kPixelKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    auto Fields() const { return std::make_tuple(duration, mode); }
    int32_t duration = 500;
    // Wider than the single byte it is read from.
    int32_t mode = 0;

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVBlindFXRecords {
 public:
  class BlindFXProperties : public ORVFXRecord<BlindFXProperties, orv::fx::kBlindKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    // The members differ in width, but the comparison is made value by value, so padding between
    // them plays no part.
    auto Fields() const { return std::make_tuple(slatCount, kind, duration, fixedContent, acrossWidth); }
    int16_t slatCount = 4;
    int32_t kind = 0;
    int16_t duration = 500;
    uint8_t fixedContent = 1;
    uint8_t acrossWidth = 1;

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVBlockFXRecords {
 public:
  class BlockFXProperties : public ORVFXRecord<BlockFXProperties, orv::fx::kBlockKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    auto Fields() const { return std::make_tuple(columns, rows, duration, pattern); }
    int32_t columns = 10;
    int32_t rows = 10;
    int32_t duration = 500;
    // Read from one byte, which replaces this default whenever a record is read.
    int32_t pattern = 10;  // random order

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVScrollFXRecords {
 public:
  class ScrollFXProperties : public ORVFXRecord<ScrollFXProperties, orv::fx::kScrollKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    auto Fields() const { return std::make_tuple(xDirection, yDirection, duration, wipe); }
    // Both directions start at 0 and are read as signed values, so negative ones are kept.
    int32_t xDirection = 0;
    int32_t yDirection = 0;
    int32_t duration = 500;
    int16_t wipe = 1;

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVSlideFXRecords {
 public:
  class SlideFXProperties : public ORVFXRecord<SlideFXProperties, orv::fx::kSlideKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    // The same fields as the scroll record without wipe, yet the two kinds never compare equal
    // because the cast in IsEqual fails.
    auto Fields() const { return std::make_tuple(xDirection, yDirection, duration); }
    int32_t xDirection = 0;
    int32_t yDirection = 0;
    int32_t duration = 500;

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVShapeFXRecords {
 public:
  class ShapeFXProperties : public ORVFXRecord<ShapeFXProperties, orv::fx::kShapeKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    auto Fields() const { return std::make_tuple(shape, spike, corners, columns, rows, rotation, duration); }
    int32_t shape = 0;
    // Holds for an object built in code; a record that ends before this field sets 0 instead.
    int16_t spike = 256;
    int16_t corners = 5;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t rotation = 0;
    int32_t duration = 500;

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};

class ORVZoomFXRecords {
 public:
  class ZoomFXProperties : public ORVFXRecord<ZoomFXProperties, orv::fx::kZoomKey> {
   public:
    using ORVFXRecord::ORVFXRecord;
    // The order here need not follow the file: both sides of a comparison use the same one, so it
    // does not affect the result.
    auto Fields() const { return std::make_tuple(anchorFlags, duration); }
    int32_t anchorFlags = 5;
    // A record without a duration sets 1000 instead, while the 5 of anchorFlags is the fallback as
    // well as the default.
    int32_t duration = 500;

   protected:
    void ReadOwn(ORVRecordReader& reader) override;
  };
};
