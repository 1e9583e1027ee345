// Slide shows on a page in a test run view: an application that also logs
// the synchronisation broadcasts, shows built in memory over picture
// resource objects, the verbs as the queue delivers them, and a runner that
// hands the show its ticks as they fall due.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "objects/slide_show.h"
#include "platform/crt/rand.h"
#include "tests/objects/graphical_fixture.h"

namespace slides_test {

using namespace graphical_test;

using Slides = std::vector<int32_t>;

constexpr uint32_t kShowClass = 1u | 8u << 16;
constexpr uint32_t kInternalClass = 4u | 1u << 16;

class SlideApp : public GraphicalApp {
 public:
  // Folder pictures come from the resource manager.
  SlideApp() { MakeResourceManager(); }
  BOOL BroadcastAction(ORVObjectAction* action) override {
    if (action) broadcasts.push_back(action->actionCode);
    return GraphicalApp::BroadcastAction(action);
  }
  size_t Broadcasts(uint32_t code) const {
    size_t n = 0;
    for (uint32_t c : broadcasts) n += c == code ? 1 : 0;
    return n;
  }
  std::vector<uint32_t> broadcasts;
};

// A placeable Windows metafile of 100 x 80 units filled by a rectangle in
// the brush colour (0xRRGGBB): the window extent, a solid brush selected, the
// rectangle, the end record.
inline std::string FilledMetafile(uint32_t rgb) {
  const uint16_t low = uint16_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00)), high = uint16_t(rgb & 0xFF);
  const std::vector<uint16_t> records = {5, 0, 0x020C, 80, 100,             // SetWindowExt 100 x 80
                                         7, 0, 0x02FC, 0, low, high, 0,     // CreateBrushIndirect solid
                                         4, 0, 0x012D, 0,                   // SelectObject 0
                                         7, 0, 0x041B, 80, 100, 0, 0,       // Rectangle 0,0,100,80
                                         3, 0, 0};                          // end
  std::vector<uint16_t> words = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 80, 1440, 0, 0};
  uint16_t sum = 0;
  for (uint16_t w : words) sum ^= w;
  words.push_back(sum);
  const uint32_t size = uint32_t(9 + records.size());
  for (uint16_t w : {uint16_t(1), uint16_t(9), uint16_t(0x300), uint16_t(size & 0xFFFF), uint16_t(size >> 16),
                     uint16_t(1), uint16_t(7), uint16_t(0), uint16_t(0)})
    words.push_back(w);
  words.insert(words.end(), records.begin(), records.end());
  std::string bytes;
  for (uint16_t w : words) {
    bytes += char(w & 0xFF);
    bytes += char(w >> 8);
  }
  return bytes;
}

struct Slide {
  int32_t duration = 500;
  std::string effect;  // empty: none
};

class SlideShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses();
    ORVClassRegistry::Instance()->Register(1, 8, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new ORVPlayerSlideshow(c, n);
    });
    NextEffectSynchronous() = false;
    orv::crt::srand(1);
    entered = false;
    delivered = 0;
    app = std::make_unique<SlideApp>();
    page = std::make_unique<ORVPlayerPage>(ORVObjectCode(0, 4, 0).GetClassId(), 1);
    page->GetPageProperties()->pageRect = ORVRect(0, 0, 640, 480);
    view = std::make_unique<TestRunView>(ORVRect(0, 0, 640, 480));
  }
  void TearDown() override {
    Leave();
    page.reset();
    view.reset();
    app.reset();
  }

  // A show at (100,100)-(200,180) whose slides are internal picture
  // resources (numbered 100 + i) with the given times and effects.
  ORVPlayerSlideshow* AddShow(int32_t number, const std::vector<Slide>& slides, int16_t loops,
                              uint16_t flags = ORVSlideshow::kStartsItself) {
    auto* show = new ORVPlayerSlideshow(kShowClass, number);
    ORVSlideshow::ORVSlideshowProperties* p = show->GetSlideshowProperties();
    p->rect = ORVRect(100, 100, 200, 180);
    p->flags = flags;
    p->loops = loops;
    p->imageDrawParams.keepAspect = 0;
    for (size_t i = 0; i < slides.size(); ++i) {
      auto* picture = new ORVPlayerInternalResourceObject(kInternalClass, int32_t(100 + i));
      show->InsertAfter(picture, nullptr);
      p->durations.push_back(slides[i].duration);
      p->slides.push_back(picture->code);
      p->effects.push_back(std::make_unique<ORVFXManager::FXParams>());
      p->effects.back()->name = slides[i].effect.c_str();
    }
    page->InsertAfter(show, nullptr);
    show->SetRect(p->rect);
    return show;
  }
  void Enter() {
    entered = true;
    EnterWithSurfaces(*page, *view);
  }
  void Leave() {
    if (entered) page->Leave(view.get());
    entered = false;
  }

  // A verb aimed at the show from this page; a number makes it the
  // numbered form the slide verbs read.
  BOOL Send(ORVSlideshow* show, uint32_t verb, int32_t number = -1) {
    std::unique_ptr<ORVObjectAction> a;
    if (number >= 0) {
      auto* numbered = new ORVFrameStreamObjectAction(orv::classid::kFrameStreamAction, 0);
      numbered->number = number;
      a.reset(numbered);
    } else {
      a = std::make_unique<ORVObjectAction>();
    }
    a->target = show->code;
    a->actionCode = verb;
    a->viewCode = view->code;
    a->pageCode = page->code;
    ORVActionContext context(*a);
    return show->ReceiveAction(a.get(), context);
  }

  std::vector<Posted> Ticks(ORVSlideshow* show) const { return app->PostsOf(orv::action::kSlideTick, show->code); }

  // Delivers the show's ticks in the order they were posted, each when it
  // falls due, until none is left or `limit` were delivered; answers the
  // current slide after each.
  std::vector<int32_t> Run(ORVSlideshow* show, size_t limit) {
    std::vector<int32_t> shown;
    while (shown.size() < limit) {
      const std::vector<Posted> ticks = Ticks(show);
      if (delivered >= ticks.size()) break;
      app->RunQueueWhenDue(ticks[delivered++]);
      shown.push_back(show->GetCurrentSlide());
    }
    return shown;
  }

  // The screen buffer's pixel at a page point after a full repaint, 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) { return graphical_test::ScreenPixel(*view, x, y); }

  std::unique_ptr<SlideApp> app;
  std::unique_ptr<ORVPlayerPage> page;
  std::unique_ptr<TestRunView> view;
  bool entered = false;
  size_t delivered = 0;
};

}  // namespace slides_test
