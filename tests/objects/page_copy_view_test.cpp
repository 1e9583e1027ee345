// A page shown in a second view while its first view still shows it: the
// second gets a copy with clones of the objects, drawn in its own buffer,
// and giving either view up leaves the other drawing.
#include <memory>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "objects/graphical_object.h"
#include "tests/graphics/views/views_fixture.h"
#include "tools/frame_records.h"
#include "tools/graphical_records.h"
#include "tools/hot_spot_records.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"
#include "tests/support/screen_pixel.h"

namespace {

using views_test::ViewsTest;
namespace w = orv::writer;

constexpr uint32_t kOuter = 0xD02020, kInner = 0x2040C0;


w::Picture Solid(int32_t width, int32_t height, uint32_t rgb) { return w::SolidPicture(width, height, rgb); }

// A frame showing the picture in `slot`; its resource object is number + 1.
w::Folder& PictureFrame(w::Container& c, w::Folder& owner, int32_t number, const ORVRect& r, uint32_t slot,
                        uint32_t rgb, int32_t opacity = 256) {
  w::HotSpotRecord record;
  record.graphical.left = r.left;
  record.graphical.top = r.top;
  record.graphical.right = r.right;
  record.graphical.bottom = r.bottom;
  record.graphical.drawMode = 1;
  record.graphical.keepAspect = 0;
  record.graphical.opacity = opacity;
  record.graphical.image = w::Code8{4, 1, number + 1};
  w::Folder& frame = w::AddFrameObject(owner, number, record);
  w::AddInternalResourceData(c, slot, w::PackedDib(Solid(r.right - r.left, r.bottom - r.top, rgb)));
  w::AddInternalResourceObject(frame, number + 1, slot, w::kBitmapType);
  return frame;
}

// Chapter 7 in a window of its own; page 70 holds a translucent frame with
// an opaque one inside it.
w::Container FramedPage() {
  w::Container container(views_test::kFileVersion);
  w::Folder& pub = w::AddPublication(container, w::PublicationRecord{});
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = 0;
  own.windowStyle = 0;
  own.maxWidth = 640;
  own.maxHeight = 480;
  w::Folder& chapter = w::AddChapter(pub, 7, own);
  w::Folder& page = *w::AddPage(chapter, 70, views_test::Page(640, 480, 0x000000)).page;
  w::Folder& outer = PictureFrame(container, page, 10, ORVRect(100, 100, 300, 300), 2, kOuter, 200);
  // A frame's children lie in its own coordinates.
  PictureFrame(container, outer, 20, ORVRect(50, 50, 150, 150), 3, kInner);
  return container;
}

uint32_t Pixel(ORVRunView* view, int32_t x, int32_t y) { return orv::test::ScreenPixel(*view, x, y, false); }

void Repaint(ORVRunView* view) {
  view->GetScreenBuffer()->InvalidateAll();
  view->GetScreenBuffer()->Flush();
}

// The object of that number in an instance, at any depth.
ORVGraphicalObject* Object(ORVPageInstance* instance, int32_t number) {
  ORVGraphicalObject* found = nullptr;
  instance->ForEachObjectOf([&](ORVObject* o) {
    if (o->code.number == number) found = dynamic_cast<ORVGraphicalObject*>(o);
    return found == nullptr;
  });
  return found;
}

class PageCopyViewTest : public ViewsTest {};

TEST_F(PageCopyViewTest, ASecondViewDrawsItsOwnCopyAndEitherViewCanGoFirst) {
  for (bool secondGoesFirst : {true, false}) {
    SCOPED_TRACE(secondGoesFirst ? "the copy's view goes first" : "the master's view goes first");
    app.reset();
    App().MakeResourceManager();
    ASSERT_TRUE(App().Open(FramedPage(), "copied"));
    path = App().path;
    ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 70)));
    ORVRunView* first = App().View(7);
    ASSERT_NE(first, nullptr);
    auto* page = dynamic_cast<ORVPage*>(first->GetShownInstance());
    ASSERT_NE(page, nullptr) << "the first view shows the page's own instance";

    auto second = std::make_unique<ORVPlayerView>(8);
    second->CreateViewWindow(nullptr, nullptr, 0);
    second->Initialise();
    ASSERT_TRUE(page->ShowInView(second.get(), false));
    ORVPageInstance* copy = second->GetShownInstance();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, static_cast<ORVPageInstance*>(page));
    ORVGraphicalObject* outer = Object(page, 10);
    ORVGraphicalObject* outerCopy = Object(copy, 10);
    ORVGraphicalObject* innerCopy = Object(copy, 20);
    ASSERT_TRUE(outer && outerCopy && innerCopy);
    EXPECT_NE(outer, outerCopy);
    ORVGraphicalObject* inner = Object(page, 20);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetRect(), ORVRect(150, 150, 250, 250));
    EXPECT_EQ(outer->GetRect(), ORVRect(100, 100, 300, 300));
    EXPECT_EQ(outerCopy->GetRect(), ORVRect(100, 100, 300, 300));
    EXPECT_EQ(innerCopy->GetRect(), ORVRect(150, 150, 250, 250));
    App().RunFor(100);

    // Both draw the frames alike: the translucent one over the page, the
    // opaque one inside it and with it.
    Repaint(first);
    const uint32_t outerSeen = Pixel(first, 120, 120), innerSeen = Pixel(first, 200, 200);
    EXPECT_EQ(Pixel(first, 10, 10), 0xFFFFFFu);
    EXPECT_NE(outerSeen, 0xFFFFFFu);
    EXPECT_NE(innerSeen, outerSeen);
    Repaint(second.get());
    EXPECT_EQ(Pixel(second.get(), 10, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(second.get(), 120, 120), outerSeen);
    EXPECT_EQ(Pixel(second.get(), 200, 200), innerSeen);

    ORVRunView* goesFirst = secondGoesFirst ? static_cast<ORVRunView*>(second.get()) : first;
    ORVRunView* stays = secondGoesFirst ? first : static_cast<ORVRunView*>(second.get());
    page->ReleaseFromView(goesFirst);
    EXPECT_EQ(goesFirst->GetShownInstance(), nullptr);
    App().RunFor(100);
    Repaint(stays);
    EXPECT_EQ(Pixel(stays, 120, 120), outerSeen);
    EXPECT_EQ(Pixel(stays, 200, 200), innerSeen);
    page->ReleaseFromView(stays);
    App().RunFor(50);
    // The view the test made itself goes before the application.
    second.reset();
  }
}

}  // namespace
