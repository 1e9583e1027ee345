// Pages of graphical objects shown in the real run view: a plain kind of
// graphical object whose content is its picture, a layout that gives each
// object its record's rectangle, the page preparation the player does on
// entering a page, and readers of the screen buffer's pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "graphics/screen_buffer.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "objects/object_surface.h"
#include "platform/gdi/display.h"
#include "platform/user/window_manager.h"
#include "runtime/resource_object.h"
#include "tests/graphics/views/views_fixture.h"
#include "tests/support/screen_pixel.h"
#include "tools/graphical_records.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"

namespace drawing_test {

using namespace views_test;

constexpr int16_t kTestCategory = 7;
constexpr int16_t kTestKind = 60;

// A graphical object whose content is its picture and its children.
class TestGraphic : public ORVGraphicalObject {
 public:
  TestGraphic(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new TestGraphic(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  void Draw(const ORVRect& clip, ORVDrawContext* context) override {
    ++draws;
    ORVGraphicalObject::Draw(clip, context);
  }
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override {
    if (action && action->target.Equals(code) && action->actionCode == orv::action::kShowFinished)
      ++showFinishedReceived;
    return ORVGraphicalObject::ReceiveAction(action, context);
  }
  int draws = 0;
  int showFinishedReceived = 0;
  ORVGraphicalObjectProperties properties;

 private:
  TestGraphic(const TestGraphic& source) : ORVGraphicalObject(source) {}
};

// A bitmap surface that paints nothing itself: a target for blits.
class PlainSurface : public ORVBitmapObjectSurface {
 public:
  PlainSurface(const ORVRect& r, BOOL masked, BOOL forceDib, ORVDrawingSurface* parent = nullptr)
      : ORVBitmapObjectSurface(r, masked, forceDib, nullptr, parent) {}
  void PaintRect(const ORVRect&) override {}
};

// Every graphical child at its record's rectangle.
class RecordLayout : public ORVContainerLayout {
 public:
  explicit RecordLayout(ORVRecursiveObjectContainer* over) : over(over) {}
  void Build(const ORVRect&) override { PlaceAll(); }
  void Resize(const ORVRect&) override { PlaceAll(); }
  void AddObject(ORVObject* child, BOOL) override { ApplyObjectRect(child); }
  void ApplyObjectRect(ORVObject* child) override {
    if (auto* g = dynamic_cast<ORVGraphicalObject*>(child)) g->SetRect(g->GetPropertiesRect());
  }

 private:
  void PlaceAll() {
    for (int32_t i = 0; ORVRecursiveObjectContainer* c = over->ChildAt(i); ++i)
      ApplyObjectRect(dynamic_cast<ORVObject*>(c));
  }
  ORVRecursiveObjectContainer* over;
};

inline void PreparePage(ORVPageInstance* instance, ORVRunView*) {
  ORVGraphicalObject::ComputeChildFlags(instance);
  ORVGraphicalObject::CreateChildSurfaces(instance);
}

// A picture of one colour (0xRRGGBB; an index at 8 bits).
inline w::Picture Solid(int32_t width, int32_t height, uint32_t colour, uint16_t bits = 24,
                        std::vector<uint32_t> palette = {}) {
  return w::SolidPicture(width, height, colour, bits, std::move(palette));
}

// A graphical record at rect, its picture stretched over it and opaque.
inline w::GraphicalRecord Placed(const ORVRect& r, int32_t imageNumber) {
  w::GraphicalRecord g;
  g.left = r.left, g.top = r.top, g.right = r.right, g.bottom = r.bottom;
  g.image = {4, 1, imageNumber};
  g.keepAspect = 0;
  return g;
}

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// One channel blended at level out of 256, each quotient truncated.
constexpr uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t level) {
  return s * level / 256 + d * (256 - level) / 256;
}
constexpr uint32_t Blend(uint32_t s, uint32_t d, uint32_t level) {
  return BlendChannel(s >> 16, d >> 16, level) << 16 | BlendChannel((s >> 8) & 0xFF, (d >> 8) & 0xFF, level) << 8 |
         BlendChannel(s & 0xFF, d & 0xFF, level);
}
// The tint of a filled rectangle at 24 bits: 255 where the blend has 256.
constexpr uint32_t TintChannel(uint32_t c, uint32_t old, uint32_t level) {
  return c * level / 256 + old * (255 - level) / 256;
}
constexpr uint32_t Tint(uint32_t c, uint32_t old, uint32_t level) {
  return TintChannel(c >> 16, old >> 16, level) << 16 | TintChannel((c >> 8) & 0xFF, (old >> 8) & 0xFF, level) << 8 |
         TintChannel(c & 0xFF, old & 0xFF, level);
}

// The display's depth for the length of a test. The desktop is set up
// first, as it sets the depth of its own when it starts.
class DisplayDepth {
 public:
  explicit DisplayDepth(int bits) : was((orv::platform::WindowManager::Get(), orv::gdi::GetDisplayBits())) {
    orv::gdi::SetDisplayBits(bits);
  }
  ~DisplayDepth() { orv::gdi::SetDisplayBits(was); }
  DisplayDepth(const DisplayDepth&) = delete;
  DisplayDepth& operator=(const DisplayDepth&) = delete;

 private:
  int was;
};

// A publication of one page (0,4,1) of the given size; objects go into
// page(), pictures into slots.
class PageWriter {
 public:
  explicit PageWriter(int32_t width = 200, int32_t height = 150, uint32_t depth = 24,
                      std::vector<uint32_t> palette = {})
      : container(kFileVersion) {
    w::PublicationRecord pub;
    pub.colourDepth = depth;
    if (depth == 8) pub.palette = std::move(palette);
    chapter = &w::AddChapter(w::AddPublication(container, pub), 1);
    folders = w::AddPage(*chapter, 1, Page(width, height, 0x000000));
  }
  // A further, empty page of the same chapter.
  void AddEmptyPage(int32_t number) { w::AddPage(*chapter, number, Page(200, 150, 0x000000)); }
  w::Folder& page() { return *folders.page; }
  // An object of the test kind at rect showing the picture in `slot`.
  w::Folder& Object(w::Folder& owner, int32_t number, const w::GraphicalRecord& r, int32_t slot,
                    const w::Picture* picture) {
    w::Folder& object = *w::AddGraphicalObject(owner, kTestCategory, kTestKind, number, r).object;
    if (picture) {
      w::AddInternalResourceObject(object, r.image.number, uint32_t(slot), 2);
      w::AddInternalResourceData(container, uint32_t(slot), w::PackedDib(*picture));
    }
    return object;
  }
  w::Folder& Object(int32_t number, const w::GraphicalRecord& r, int32_t slot, const w::Picture* picture) {
    return Object(page(), number, r, slot, picture);
  }
  w::Container container;
  w::Folder* chapter = nullptr;
  w::PageFolders folders;
};

class DrawingTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ORVClassRegistry::Instance()->Register(kTestCategory, kTestKind, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new TestGraphic(c, n);
    });
    ORVContainerLayout::SetFactory(
        [](ORVRecursiveObjectContainer* over, const ORVContainerLayout*) -> ORVContainerLayout* {
          return new RecordLayout(over);
        });
    ORVRunView::SetPageObjectsPreparer(PreparePage);
  }
  void TearDown() override {
    ViewsTest::TearDown();
    ORVRunView::SetPageObjectsPreparer(nullptr);
    ORVContainerLayout::SetFactory(nullptr);
    ORVClassRegistry::Instance()->Register(kTestCategory, kTestKind,
                                           [](uint32_t, int32_t) -> ORVCodedObject* { return nullptr; });
  }

  // Shows page 1 in the main view and lets the page repaint.
  ORVRunView* Show(const PageWriter& writer, const char* name) {
    if (!App().GetResourceManager()) App().MakeResourceManager();
    if (!App().Open(writer.container, name)) return nullptr;
    path = App().path;
    if (!App().Go(ORVObjectCode(0, 4, 1))) return nullptr;
    App().RunFor(60);
    return App().View(1);
  }
  ORVPageInstance* Shown() {
    ORVRunView* view = App().View(1);
    return view ? view->GetShownInstance() : nullptr;
  }
  TestGraphic* Object(int32_t number) {
    ORVPageInstance* instance = Shown();
    if (!instance) return nullptr;
    ORVContainerIterator it(instance);
    if (!it.Acquire()) return nullptr;
    for (auto* c = instance->First(it.Index(), TRUE, nullptr); c; c = instance->Next(it.Index(), TRUE, nullptr)) {
      auto* g = dynamic_cast<TestGraphic*>(c);
      if (g && g->code.number == number) return g;
    }
    return nullptr;
  }
  // The screen buffer's pixel at a page point, 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) { return orv::test::ScreenPixel(*App().View(1), x, y, false); }
  // Repaints the whole page from its objects.
  void Repaint() {
    ORVScreenBuffer* buffer = App().View(1)->GetScreenBuffer();
    buffer->InvalidateAll();
    buffer->Flush();
  }
};

}  // namespace drawing_test
