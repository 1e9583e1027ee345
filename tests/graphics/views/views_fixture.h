// An application over a written publication, in this process, with the
// real views and a stand-in page transition whose end the test decides.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "graphics/graphics_classes.h"
#include "graphics/player_view.h"
#include "graphics/run_view.h"
#include "graphics/surface_links.h"
#include "orvfile/class_registry.h"
#include "orvfile/resource_identifier.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/event_queue.h"
#include "runtime/fx_manager.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/page_instance.h"
#include "runtime/page_manager.h"
#include "runtime/player_app.h"
#include "runtime/publication.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace views_test {

namespace w = orv::writer;
constexpr uint32_t kFileVersion = 0x4000003;

// A transition that runs until the test finishes it.
class HeldEffect : public ORVTransitionLink {
 public:
  HeldEffect();
  ~HeldEffect() override;
  BOOL IsFinished() override { return finished ? TRUE : FALSE; }
  void Paint(const ORVRect&, const ORVRect&) override {}
  bool finished = false;
  bool synchronous = false;
  int runs = 0;
};

// Holds the effects alive at this moment, kept in step by the constructor and destructor. The view
// keeps an effect behind an opaque pointer, so this set is how FinishAllEffects reaches it.
inline std::set<HeldEffect*>& LiveEffects() {
  static std::set<HeldEffect*> live;
  return live;
}
inline HeldEffect::HeldEffect() { LiveEffects().insert(this); }
inline HeldEffect::~HeldEffect() { LiveEffects().erase(this); }
inline bool& NextEffectSynchronous() {
  static bool next = false;
  return next;
}

// The effects are not this layer's: the stand-in travels as an opaque
// effect pointer and comes back through the operations the view calls.
inline HeldEffect* Held(ORVFX* e) { return reinterpret_cast<HeldEffect*>(e); }
// The flag is read here, at creation, so changing NextEffectSynchronous later leaves effects that
// already exist as they were.
inline ORVFX* MakeHeld(const ORVFXManager::FXParams&, ORVDrawingSurface*, ORVDrawingSurface*, ORVDrawingSurface*) {
  auto* e = new HeldEffect;
  e->synchronous = NextEffectSynchronous();
  return reinterpret_cast<ORVFX*>(e);
}
inline void InstallHeldEffectOps() {
  ORVViewEffectOps ops;
  ops.isSynchronous = [](ORVFX* e, BOOL) -> BOOL { return Held(e)->synchronous ? TRUE : FALSE; };
  // A synchronous run is over when it returns, so it counts itself and sets finished at once.
  ops.run = [](ORVFX* e, const ORVRect&, BOOL, BOOL) {
    ++Held(e)->runs;
    Held(e)->finished = true;
  };
  // An asynchronous start leaves finished false, which keeps the transition going until
  // FinishAllEffects or the test sets it.
  ops.start = [](ORVFX*, BOOL) {};
  // Goes through Held rather than a direct cast, so that the compiler makes the proper conversion
  // from HeldEffect to its base ORVTransitionLink.
  ops.asTransition = [](ORVFX* e) -> ORVTransitionLink* { return Held(e); };
  ops.destroy = [](ORVFX* e) { delete Held(e); };
  ORVRunView::SetEffectOps(ops);
}
// Sets the flag and nothing more; the view learns of it when it next asks IsFinished, so a test
// runs the app for a while afterwards.
inline void FinishAllEffects() {
  for (HeldEffect* e : LiveEffects()) e->finished = true;
}

class ViewsApp : public ORVPlayerApp {
 public:
  ViewsApp() : ORVPlayerApp(nullptr) {
    eventQueue = new ORVEventQ;
    fx.RegisterEffect("Held", "Held", MakeHeld);
  }
  ~ViewsApp() override {
    // Both calls belong here and not in the base destructor: fx and pages are destroyed once this
    // body ends, and the overrides that return them no longer apply. Views go before the
    // publication they show.
    CloseViews();
    DeletePublication();
  }
  ORVFXManager* GetFXManager() override { return &fx; }
  ORVPageManager* GetPageManager() override { return &pages; }
  void ReportPageNotFound(const ORVObjectCode& c) override { notFound.push_back(c); }

  bool Open(const w::Container& c, const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The running test's name is part of the file name, so tests that pass the same name do not
    // overwrite each other's publication.
    path = std::filesystem::temp_directory_path() /
           ("orv-views-" + name + "-" + (info ? info->name() : "") + ".orv");
    if (!c.WriteFile(path.string())) return false;
    ORVExternalResourceIdentifier id;
    id.fileName = path.string().c_str();
    id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    MakePublicationFile(id);
    return ReadPublication();
  }

  BOOL Go(const ORVObjectCode& page, const ORVObjectCode& fromView = ORVObjectCode(0, 0, 0)) {
    ORVPlayerGotoPageAction go(orv::action::kGoToPage, page);
    go.viewCode = fromView;
    return GoToPage(&go);
  }

  // Virtual time passes in 10 ms steps with the queue and the views run.
  void RunFor(uint32_t ms) {
    // Time advances in whole steps: 25 ms runs three steps, 30 ms in all, and 0 runs none.
    for (uint32_t t = 0; t < ms; t += 10) {
      Sleep(10);
      MSG msg{};
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      updateController.Run();
      RefreshViews();
      Tick(timeGetTime());
    }
  }

  ORVRunView* View(int32_t number) {
    // The view number is the third part of the receiver's code (0,3,number). A link of another
    // class with that code gives null, through the dynamic_cast.
    for (ORVViewLink* v : runViews)
      if (v->GetReceiver()->code.Equals(ORVObjectCode(0, 3, number))) return dynamic_cast<ORVRunView*>(v);
    return nullptr;
  }
  // The page a view shows, (0,0,0) when none.
  int32_t Shown(int32_t view) {
    ORVRunView* v = View(view);
    ORVObjectCode c(0, 0, 0);
    if (v) v->GetShownPageCode(c);
    return c.number;
  }
  size_t ViewCount() const { return runViews.size(); }
  int32_t Busy() { return busyWord; }

  ORVPlayerFXManager fx;
  ORVPlayerPageManager pages;
  std::vector<ORVObjectCode> notFound;
  std::filesystem::path path;
};

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses();
    orv::RegisterGraphicsClasses();
    InstallHeldEffectOps();
    // The flag is a static and outlives a test, so it is reset before each one.
    NextEffectSynchronous() = false;
  }
  void TearDown() override {
    app.reset();
    if (!path.empty()) std::filesystem::remove(path);
  }
  ViewsApp& App() {
    if (!app) app = std::make_unique<ViewsApp>();
    return *app;
  }
  std::unique_ptr<ViewsApp> app;
  std::filesystem::path path;
};

inline w::PageRecord Page(int32_t width = 640, int32_t height = 480, uint32_t colour = 0x0000FF) {
  w::PageRecord p;
  p.windowColour = static_cast<int32_t>(colour);
  p.right = width;
  p.bottom = height;
  return p;
}

}  // namespace views_test
