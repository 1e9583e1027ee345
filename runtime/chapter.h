// Chapters: groups of pages with where and how large their pages appear,
// and the shuffled order behind the random page requests.
#pragma once

#include <cstdint>
#include <memory>

#include "library/point.h"
#include "library/rect.h"
#include "orvfile/coded_object.h"
#include "orvfile/string.h"
#include "platform/types.h"
#include "runtime/object.h"
#include "runtime/object_container.h"
#include "runtime/random_order.h"

class ORVPage;

namespace orv::classid {
constexpr uint32_t kChapter = 0u | 2u << 16;
}  // namespace orv::classid

class ORVChapter : public ORVFileObject, public ORVRecursiveObjectContainer {
 public:
  class ORVChapterProperties : public ORVObjectProperties {
   public:
    ORVChapterProperties() : ORVObjectProperties(0, 0) {}
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override;
    void CopyFrom(const ORVObjectProperties& other) override;

    ORVPoint maximumClientSize{640, 480};
    uint8_t ownWindow = 0;
    uint8_t caption = 1;
    uint32_t border = 0;
    ORVPoint position{0, 0};
    ORVPoint windowClientSize{640, 480};
    ORVString title;
    uint32_t windowStyle = 0xCB0000;
    uint8_t keepAspect = 0;
  };

  ORVChapter(uint32_t classId, int32_t number);
  ~ORVChapter() override;

  int32_t IsValid() override { return TRUE; }
  virtual BOOL SelfCheck() { return code.type == 2 ? TRUE : FALSE; }
  virtual ORVChapterProperties* GetChapterProperties() = 0;
  BOOL AcceptsChild(uint32_t classId) override { return classId == (0u | 4u << 16) ? TRUE : FALSE; }
  ORVObjectProperties* GetProperties() override { return GetChapterProperties(); }

  void GetClientRect(ORVRect& rect);
  bool KeepsAspectRatio();
  bool HasOwnWindow();
  void GetWindowStyle(uint32_t& style);
  void GetTitle(ORVString& title, bool& captioned);
  BOOL GetWindowRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
  BOOL RandomPage(const ORVObjectCode& current, ORVPage** page);
  BOOL NextRandomPage(const ORVObjectCode& current, ORVPage** page);
  void LoadPageObjects(ORVFile& file, ORVPage* page);

  // The pages among the children, and the i-th of them.
  int32_t CountPages();
  ORVPage* PageAt(int32_t i);
  ORVRandomOrder* GetRandomOrder() const { return randomOrder.get(); }

 private:
  std::unique_ptr<ORVRandomOrder> randomOrder;
};

class ORVPlayerChapter : public ORVChapter {
 public:
  ORVPlayerChapter(uint32_t classId, int32_t number) : ORVChapter(classId, number) {}
  void Read(ORVFile& file) override;
  ORVChapterProperties* GetChapterProperties() override { return &properties; }

 private:
  ORVChapterProperties properties;
};

// Window placement shared by the publication's and the chapters' windows.
namespace orv::placement {
// x or y of a window of `size` in `screen` at `percent` of the free space.
int32_t Position(int32_t screen, int32_t size, int32_t percent);
// A window's width or height: its client extent, a frame on both sides and
// `extra` (the caption), kept to the int32 range.
int32_t FramedExtent(int32_t client, int32_t frame, int32_t extra);
}  // namespace orv::placement
