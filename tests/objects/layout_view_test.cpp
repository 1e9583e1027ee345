// A page shown in a run view whose client area differs from the page's own
// size: the view fits the page, and the page's layout (and a frame's inside
// it) places the objects read from the publication.
#include "objects/layout_manager.h"
#include "tests/graphics/views/views_fixture.h"
#include "tests/objects/layout_test_kind.h"
#include "tools/frame_records.h"

namespace {

using namespace layout_test;
using views_test::ViewsTest;
namespace w = orv::writer;

class LayoutViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    RegisterLayoutKinds();
    ORVContainerLayout::SetFactory(MakeGraphicalLayout);
  }
  void TearDown() override {
    ViewsTest::TearDown();
    ORVContainerLayout::SetFactory(nullptr);
  }
};

// Chapter 7 with a window of its own and no size limit; page 70 (640 x 480)
// holds a stretchable object and, below it, a frame with one of its own.
w::Container FramedPage() {
  w::Container container(views_test::kFileVersion);
  w::Folder& pub = w::AddPublication(container, w::PublicationRecord{});
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = 0;
  own.windowStyle = 0;
  own.maxWidth = 0;
  own.maxHeight = 0;
  w::Folder& chapter = w::AddChapter(pub, 7, own);
  w::Folder& page = *w::AddPage(chapter, 70, views_test::Page(640, 480)).page;
  w::AddGraphicalObject(page, 1, 90, 1, KindRecord(ORVRect(100, 50, 540, 300), kStretch));
  w::Folder& frame = w::AddFrameObject(page, 2, FrameRecord(ORVRect(0, 320, 640, 480)));
  w::AddGraphicalObject(frame, 1, 90, 3, KindRecord(ORVRect(100, 10, 540, 100), kStretch));
  return container;
}

ORVGraphicalObject* Object(ORVPageInstance* instance, int32_t number) {
  ORVGraphicalObject* found = nullptr;
  instance->ForEachObjectOf([&](ORVObject* o) {
    if (o->code.number == number) found = dynamic_cast<ORVGraphicalObject*>(o);
    return found == nullptr;
  });
  return found;
}

TEST_F(LayoutViewTest, PageShownInAViewOfAnotherSizeLaysItsObjectsOutByTheGuides) {
  ASSERT_TRUE(App().Open(FramedPage(), "framed"));
  path = App().path;
  ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 70)));
  ORVRunView* view = App().View(7);
  ASSERT_NE(view, nullptr);
  ORVPageInstance* instance = view->GetShownInstance();
  ASSERT_NE(instance, nullptr);
  ORVGraphicalObject* top = Object(instance, 1);
  ORVGraphicalObject* frame = Object(instance, 2);
  ORVGraphicalObject* inner = Object(instance, 3);
  ASSERT_TRUE(top && frame && inner);
  HWND h = view->GetWindow();
  RECT outer{}, client{};
  GetWindowRect(h, &outer);
  GetClientRect(h, &client);
  MoveWindow(h, 0, 0, 840 + (outer.right - outer.left) - client.right, 480 + (outer.bottom - outer.top) - client.bottom,
             TRUE);
  EXPECT_EQ(view->GetPageRect(), ORVRect(0, 0, 840, 480));
  // 200 over the gaps 100, 440 and 100 of 640: 31, 137, 32.
  EXPECT_EQ(top->GetRect(), ORVRect(131, 50, 708, 300));
  EXPECT_EQ(frame->GetRect(), ORVRect(0, 320, 840, 480));
  EXPECT_EQ(inner->GetRect(), ORVRect(131, 330, 708, 420));
}

}  // namespace
