// Which surfaces objects draw into and what that changes: an opaque object
// looks the same on its own surface as on the page's, children under an
// opaque covering child are skipped, palette pages give true-colour
// pictures a 24-bit pair, the end of a show or hide effect is reported
// once, and the pictures keep their resources locked while their page shows.
#include <filesystem>

#include "graphics/image.h"
#include "graphics/metafile_image.h"
#include "orvfile/resource_manager.h"
#include "tests/objects/drawing_fixture.h"
#include "tests/orvfile/bmp_files.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace drawing_test {
namespace {

const ORVRect kBack(0, 0, 200, 150), kObject(30, 20, 150, 110);
constexpr uint32_t kBackColour = Rgb(40, 200, 80);

// A 24 x 16 picture of four colours with a gradient band, made by
// ImageMagick: stretched over the object, neighbouring pixels differ.
fs::path PatternBmp(const fs::path& dir) {
  fs::path bmp = dir / "pattern.bmp";
  EXPECT_TRUE(orv_test::Convert("-size 12x8 xc:'#C03010' -size 12x8 gradient:'#10C030-#3010C0' +append \\( -size 12x8 "
                                "xc:'#3010C0' -size 12x8 xc:'#F0F0A0' +append \\) -append -type TrueColor BMP3:'" +
                                bmp.string() + "'"));
  return bmp;
}

// The page's pixels in [0, 200) x [0, 150).
std::vector<uint32_t> PagePixels(const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  std::vector<uint32_t> all;
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x) all.push_back(pixel(x, y));
  return all;
}

class SurfacesTest : public DrawingTest {
 protected:
  std::vector<uint32_t> Snapshot() {
    return PagePixels([this](int32_t x, int32_t y) { return Pixel(x, y); });
  }
};

// An opaque object without effects draws straight into the page; made to
// move (draggable), it gets a composite surface of its own and must look
// the same.
TEST_F(SurfacesTest, AnOpaqueObjectLooksTheSameOnItsOwnSurface) {
  fs::path dir = orv::test::ScratchDir("drawing-own-surface");
  fs::path bmp = PatternBmp(dir);
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, kBackColour, Rgb(200, 40, 120), Rgb(0, 0, 255)};
  struct Case {
    int bits;
    bool external;
  } cases[] = {{24, true}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    DisplayDepth display(c.bits);
    w::Picture back = Solid(8, 8, c.bits == 8 ? 2 : kBackColour, uint16_t(c.bits), palette);
    // At 8 bits, stripes of the palette's entries.
    w::Picture stripes{12, 6, 8, palette, {}};
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x) stripes.pixels.push_back(uint32_t((x + y) % 5));
    std::vector<uint32_t> shots[2];
    for (int moving = 0; moving < 2; ++moving) {
      app.reset();
      PageWriter page(200, 150, uint32_t(c.bits), palette);
      page.Object(1, Placed(kBack, 11), 11, &back);
      w::GraphicalRecord r = Placed(kObject, 12);
      r.draggable = uint8_t(moving);
      if (c.external) {
        r.image = {4, 0, 12};
        w::Folder& object = page.Object(2, r, 12, nullptr);
        w::AddExternalResourceObject(object, 12, bmp.string(), ORVExternalResourceIdentifier::kPathAsIs, 2);
      } else {
        page.Object(2, r, 12, &stripes);
      }
      ASSERT_NE(Show(page, "own-surface"), nullptr);
      TestGraphic* object = Object(2);
      ASSERT_NE(object, nullptr);
      ASSERT_NE(object->GetImage(), nullptr);
      EXPECT_EQ(object->HasOwnBuffer(), moving == 1);
      EXPECT_FALSE(object->IsTransparent());
      shots[moving] = Snapshot();
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    size_t differing = 0;
    for (size_t i = 0; i < shots[0].size(); ++i) differing += shots[0][i] != shots[1][i];
    EXPECT_EQ(differing, 0u);
    // And the picture is there: the object's corners differ from the page.
    EXPECT_NE(shots[0][size_t(kObject.top) * 200 + size_t(kObject.left)], shots[0][0]);
  }
}

// A parent with three children: the bottom one lies under an opaque child
// that covers the repainted rectangle, and is not drawn for it.
TEST_F(SurfacesTest, ChildrenUnderACoveringOpaqueChildAreNotDrawn) {
  DisplayDepth display(24);
  PageWriter page;
  w::Picture back = Solid(8, 8, kBackColour), a = Solid(4, 4, Rgb(255, 0, 0)), b = Solid(4, 4, Rgb(0, 0, 255)),
             top = Solid(4, 4, Rgb(255, 255, 0));
  w::Folder& parent = page.Object(1, Placed(kBack, 11), 11, &back);
  page.Object(parent, 2, Placed(ORVRect(20, 20, 60, 60), 12), 12, &a);
  page.Object(parent, 3, Placed(ORVRect(10, 10, 120, 100), 13), 13, &b);
  w::GraphicalRecord translucent = Placed(ORVRect(50, 50, 70, 70), 14);
  translucent.opacity = 128;
  page.Object(parent, 4, translucent, 14, &top);
  ASSERT_NE(Show(page, "children"), nullptr);
  TestGraphic *bottom = Object(2), *cover = Object(3), *over = Object(4);
  ASSERT_TRUE(bottom && cover && over);
  // A plain object gives its children its own rectangle; they move apart.
  EXPECT_EQ(bottom->GetRect(), kBack);
  bottom->SetRect(ORVRect(20, 20, 60, 60));
  cover->SetRect(ORVRect(10, 10, 120, 100));
  over->SetRect(ORVRect(50, 50, 70, 70));
  App().RunFor(30);
  ORVScreenBuffer* buffer = App().View(1)->GetScreenBuffer();

  struct Case {
    ORVRect clip;
    bool bottomDrawn;
  } cases[] = {
      {ORVRect(25, 25, 40, 40), false},   // inside the cover
      {ORVRect(10, 10, 120, 100), false},  // the cover exactly
      {ORVRect(5, 25, 40, 40), true},     // reaches past its left edge
      {ORVRect(25, 25, 40, 101), true},   // past its bottom edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clip.left << "," << c.clip.top << "," << c.clip.right << "," << c.clip.bottom);
    const int before[3] = {bottom->draws, cover->draws, over->draws};
    buffer->Invalidate(c.clip);
    buffer->Flush();
    EXPECT_EQ(bottom->draws - before[0], c.bottomDrawn ? 1 : 0);
    EXPECT_EQ(cover->draws - before[1], 1);
    EXPECT_EQ(over->draws - before[2], 1);
  }
  EXPECT_EQ(Pixel(30, 30), Rgb(0, 0, 255));
  EXPECT_EQ(Pixel(55, 55), Blend(Rgb(255, 255, 0), Rgb(0, 0, 255), 126));
}

// On an 8-bit page, a picture the page's depth cannot show as it is gets
// drawn at 24 bits and reduced into a depth-matched surface.
TEST_F(SurfacesTest, PalettePagesGiveTrueColourPicturesA24BitPair) {
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, kBackColour, Rgb(200, 40, 120), Rgb(0, 0, 255)};
  std::vector<uint32_t> other = palette;
  other[3] = Rgb(10, 10, 10);
  struct Case {
    const char* name;
    int display;
    uint16_t pictureBits;
    const std::vector<uint32_t>* pictureColours;
    bool pair;
  } cases[] = {
      {"true-colour on 8 bits", 8, 24, nullptr, true},
      {"the application's palette", 8, 8, &palette, false},
      {"another palette", 8, 8, &other, true},
      {"true-colour on 24 bits", 24, 24, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    DisplayDepth display(c.display);
    PageWriter page(200, 150, uint32_t(c.display), palette);
    w::Picture back = Solid(8, 8, c.display == 8 ? 2 : kBackColour, uint16_t(c.display), palette);
    page.Object(1, Placed(kBack, 11), 11, &back);
    // Entry 3 of the application's palette, whichever way it is stored.
    w::Picture picture = c.pictureBits == 24 ? Solid(6, 6, Rgb(200, 40, 120)) : Solid(6, 6, 3, 8, *c.pictureColours);
    page.Object(2, Placed(kObject, 12), 12, &picture);
    ASSERT_NE(Show(page, "pair"), nullptr);
    TestGraphic* object = Object(2);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetFlags().Has(ORVDrawFlags::kDepthPair), c.pair);
    if (c.pair) {
      auto* shown = dynamic_cast<ORVBitmapGraphicalObjectSurface*>(object->GetConversionSurface());
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->IsComposite());
      EXPECT_EQ(shown->GetBitsPerPixel(), 8);
      EXPECT_EQ(shown->GetPartner(), object->GetCurrentSurface());
      EXPECT_EQ(object->GetCurrentSurface()->GetBitsPerPixel(), 24);
      auto* drawing = dynamic_cast<ORVBitmapGraphicalObjectSurface*>(object->GetCurrentSurface());
      ASSERT_NE(drawing, nullptr);
      EXPECT_FALSE(drawing->IsComposite());
      EXPECT_TRUE(drawing->UsesDibSections());
    } else {
      EXPECT_EQ(object->GetConversionSurface(), nullptr);
      EXPECT_FALSE(object->HasOwnBuffer());
    }
    // The true-colour picture is reduced to entry 3 of the palette.
    if (c.pictureColours != &other) {
      EXPECT_EQ(Pixel(60, 60), Rgb(200, 40, 120));
    }
    EXPECT_EQ(Pixel(5, 5), kBackColour);
  }
}

// A 24-bit pair made afresh and moved before the page repaints (a show
// animation's first step does that): the pair shows the picture where the
// object now is.
TEST_F(SurfacesTest, AFreshPairMovedBeforeItsFirstRepaintShowsItsPicture) {
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, kBackColour, Rgb(200, 40, 120), Rgb(0, 0, 255)};
  DisplayDepth display(8);
  PageWriter page(200, 150, 8, palette);
  w::Picture back = Solid(8, 8, 2, 8, palette);
  page.Object(1, Placed(kBack, 11), 11, &back);
  w::Picture picture = Solid(6, 6, Rgb(200, 40, 120));
  page.Object(2, Placed(ORVRect(10, 10, 50, 40), 12), 12, &picture);
  ASSERT_NE(Show(page, "pair-moved"), nullptr);
  TestGraphic* object = Object(2);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->GetFlags().Has(ORVDrawFlags::kDepthPair));
  object->RecreateSurfaces();
  object->SetRect(ORVRect(120, 90, 160, 120));
  Repaint();
  EXPECT_EQ(Pixel(130, 100), Rgb(200, 40, 120));
  EXPECT_EQ(Pixel(159, 119), Rgb(200, 40, 120));
  EXPECT_EQ(Pixel(20, 20), kBackColour);
}

// ShowFinished once per show, however many rectangles repaint after the
// effect ends; HideFinished ends a hide effect.
class FinishCountingTest : public DrawingTest {};

TEST_F(FinishCountingTest, TheEndOfAShowIsReportedOncePerShow) {
  DisplayDepth display(24);
  PageWriter page;
  w::Picture back = Solid(8, 8, kBackColour), front = Solid(8, 8, Rgb(200, 40, 120));
  page.Object(1, Placed(kBack, 11), 11, &back);
  w::GraphicalRecord r = Placed(kObject, 12);
  r.showEffect = "Held";
  r.hideEffect = "Held";
  r.fullScreenEffect = 0;
  // Its end of show posts HideObject: counted through the queue below.
  r.hideDelay = 5000;
  page.Object(2, r, 12, &front);
  ASSERT_NE(Show(page, "finish"), nullptr);
  TestGraphic* object = Object(2);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->IsShowing());
  ASSERT_NE(object->GetTransition(), nullptr);
  ORVScreenBuffer* buffer = App().View(1)->GetScreenBuffer();
  // Still running: no end of show.
  buffer->Invalidate(ORVRect(30, 20, 60, 50));
  buffer->Flush();
  App().RunFor(60);
  EXPECT_TRUE(object->IsShowing());
  FinishAllEffects();
  // Three disjoint rectangles of the object repaint before the queue runs.
  for (const ORVRect& r : {ORVRect(30, 20, 60, 50), ORVRect(100, 20, 140, 50), ORVRect(30, 80, 60, 110)})
    buffer->Invalidate(r);
  buffer->Flush();
  EXPECT_EQ(object->GetTransition(), nullptr);
  const int shows = object->showFinishedReceived;
  App().RunFor(120);
  EXPECT_EQ(object->showFinishedReceived - shows, 1);
  EXPECT_FALSE(object->IsShowing());

  // The hide runs its effect on the object's surface; its end hides it.
  object->HideWithTransition();
  ASSERT_TRUE(object->IsHiding());
  ASSERT_TRUE(object->IsVisible());
  FinishAllEffects();
  buffer->Invalidate(kObject);
  buffer->Flush();
  App().RunFor(120);
  EXPECT_FALSE(object->IsVisible());
  EXPECT_FALSE(object->IsHiding());
  EXPECT_EQ(Pixel(60, 60), kBackColour);
}

// While the page shows, every picture holds its resource locked; after the
// page leaves, no lock is left.
TEST_F(SurfacesTest, PicturesKeepTheirResourcesLockedWhileTheirPageShows) {
  DisplayDepth display(24);
  fs::path dir = orv::test::ScratchDir("drawing-locks");
  fs::path bmp = PatternBmp(dir);
  PageWriter page;
  w::Picture back = Solid(8, 8, kBackColour);
  page.Object(1, Placed(kBack, 11), 11, &back);
  w::GraphicalRecord r = Placed(kObject, 12);
  r.image = {4, 0, 12};
  w::Folder& object = page.Object(2, r, 12, nullptr);
  w::AddExternalResourceObject(object, 12, bmp.string(), ORVExternalResourceIdentifier::kPathAsIs, 2);
  page.AddEmptyPage(2);
  ASSERT_NE(Show(page, "locks"), nullptr);
  ORVResourceManager* manager = App().GetResourceManager();
  std::vector<int32_t> ids;
  for (int32_t n : {1, 2}) {
    TestGraphic* g = Object(n);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetImage(), nullptr);
    ORVResourceObject* r = g->FindResourceChild(g->properties.image);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->GetResource(), 0);
    ids.push_back(r->GetResource());
  }
  for (int32_t id : ids) {
    ASSERT_NE(manager->FindResource(id), nullptr);
    EXPECT_TRUE(manager->FindResource(id)->IsLocked());
    EXPECT_EQ(manager->FindResource(id)->lockCount, 1);
  }
  // Repaints reuse the pictures: no further lock.
  Repaint();
  for (int32_t id : ids) EXPECT_EQ(manager->FindResource(id)->lockCount, 1);

  ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 2), ORVObjectCode(0, 3, 1)));
  App().RunFor(60);
  ASSERT_EQ(App().Shown(1), 2);
  for (int32_t id : ids) {
    EXPECT_FALSE(manager->FindResource(id)->IsLocked());
    EXPECT_EQ(manager->FindResource(id)->lockCount, 0);
  }
}

// Images by their resource's type: pictures, metafiles of either variant,
// internal pictures; other types none, and a picture that cannot load none.
TEST_F(SurfacesTest, ImagesAreMadeByTheResourcesType) {
  const fs::path data = fs::path(ORV_SOURCE_DIR) / "tests/platform/gdi/data";
  const std::string wmf = orv::test::ReadFile(data / "shapes.wmf"), emf = orv::test::ReadFile(data / "shapes.emf");
  auto bytes = [](const std::string& s) { return w::Bytes(s.begin(), s.end()); };
  w::Picture framed = Solid(6, 4, Rgb(10, 20, 30));
  struct Case {
    const char* name;
    int32_t slot;
    uint8_t type;
    w::Bytes data;
    enum { kNone, kDib, kInternal, kWindowsMeta, kEnhancedMeta } made;
  } cases[] = {
      {"picture", 21, 2, w::PackedDib(framed), Case::kDib},
      {"internal picture", 22, 12, w::EncodeInternalImage(w::SingleFrameImage(framed, false)), Case::kInternal},
      {"windows metafile", 23, 3, bytes(wmf), Case::kWindowsMeta},
      {"enhanced metafile", 24, 4, bytes(emf), Case::kEnhancedMeta},
      {"drawing", 25, 14, bytes(wmf), Case::kWindowsMeta},
      {"sound", 26, 5, w::Bytes(100, 1), Case::kNone},
      {"damaged picture", 27, 2, w::Bytes(30, 7), Case::kNone},
  };
  PageWriter page;
  w::Folder& holder = page.Object(1, Placed(kBack, 11), 11, nullptr);
  for (const Case& c : cases) {
    w::AddInternalResourceObject(holder, c.slot, uint32_t(c.slot), c.type);
    w::AddInternalResourceData(page.container, uint32_t(c.slot), c.data);
  }
  ASSERT_NE(Show(page, "kinds"), nullptr);
  TestGraphic* object = Object(1);
  ASSERT_NE(object, nullptr);
  ORVImageDrawParams params;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ORVResourceObject* resource = object->FindResourceChild(ORVObjectCode(4, 1, c.slot));
    ASSERT_NE(resource, nullptr);
    std::unique_ptr<ORVGfxImage> image(ORVGraphicalObject::CreateImage(resource, params, kObject));
    switch (c.made) {
      case Case::kNone:
        EXPECT_EQ(image, nullptr);
        break;
      case Case::kDib:
        ASSERT_NE(dynamic_cast<ORVDIBResourceImage*>(image.get()), nullptr);
        EXPECT_EQ(image->GetUseCount(), 1);
        break;
      case Case::kInternal:
        ASSERT_NE(dynamic_cast<ORVInternalImage*>(image.get()), nullptr);
        EXPECT_EQ(image->GetUseCount(), 1);
        break;
      case Case::kWindowsMeta:
      case Case::kEnhancedMeta: {
        auto* meta = dynamic_cast<ORVMetaFileImage*>(image.get());
        ASSERT_NE(meta, nullptr);
        // Each variant reads only its own kind of data.
        EXPECT_TRUE(meta->HasMetafile());
        break;
      }
    }
  }
  // The variant follows the type, not the data: enhanced data as a Windows
  // metafile makes an image with nothing to play.
  ORVResourceObject* enhancedAsWindows = object->FindResourceChild(ORVObjectCode(4, 1, 24));
  auto* props = dynamic_cast<ORVInternalResourceObject*>(enhancedAsWindows)->GetResourceProperties();
  props->identifier.type = 3;
  enhancedAsWindows->AcquireResource(0);
  std::unique_ptr<ORVGfxImage> image(ORVGraphicalObject::CreateImage(enhancedAsWindows, params, kObject));
  ASSERT_NE(dynamic_cast<ORVMetaFileImage*>(image.get()), nullptr);
  EXPECT_FALSE(dynamic_cast<ORVMetaFileImage*>(image.get())->HasMetafile());
  EXPECT_EQ(ORVGraphicalObject::CreateImage(nullptr, params, kObject), nullptr);
}

}  // namespace
}  // namespace drawing_test
