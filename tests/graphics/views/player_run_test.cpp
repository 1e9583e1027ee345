// The real application's run in this process, over a saver window of the
// test's: what the show holds open while it plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "graphics/graphics_classes.h"
#include "orvfile/class_registry.h"
#include "orvfile/publication_file.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/links.h"
#include "runtime/player_app.h"
#include "runtime/update_controller.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace {

namespace fs = std::filesystem;
namespace w = orv::writer;

// Ends the show once the saver's view shows the last page, noting how the
// publication file is held at that moment.
class LastPageQuitter : public ORVUpdateTarget {
 public:
  LastPageQuitter(ORVPlayerApp& app, int32_t lastPage) : app(app), lastPage(lastPage) {}
  void Update(uint32_t* due) override {
    ORVViewLink* view = app.GetFirstView();
    ORVPageInstanceLink* shown = view ? view->GetPageInstance() : nullptr;
    if (shown && shown->GetPageCode().number == lastPage && app.GetPublicationFile()) {
      opens = app.GetPublicationFile()->GetOpenCount();
      users = app.GetPublicationFile()->GetUsers();
      PostQuitMessage(0);
      return;
    }
    *due = timeGetTime() + 20;
  }
  ORVPlayerApp& app;
  int32_t lastPage;
  int32_t opens = -1;
  int32_t users = -1;
};

std::unique_ptr<LastPageQuitter> gQuitter;
constexpr int32_t kPages = 5;

void MakeQuitter(ORVPlayerApp& app, ORVPlayerApp::StartupStep step) {
  if (step == ORVPlayerApp::StartupStep::kSound) gQuitter = std::make_unique<LastPageQuitter>(app, kPages);
}

TEST(PlayerRun, TheShowOpensThePublicationFileOnceAndHoldsItWhileItPlays) {
  RegisterAllClasses();
  orv::RegisterGraphicsClasses();
  // Five pages, each jumping to the next after 100 ms.
  w::Container c(0x4000003);
  w::Folder& chapter = w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  for (int32_t n = 1; n <= kPages; ++n) {
    w::PageRecord page;
    if (n < kPages) {
      page.jumpDelay = 100;
      page.jumpTarget = w::Code8{0, 4, n + 1};
    }
    w::AddPage(chapter, n, page);
  }
  fs::path path = fs::temp_directory_path() / ("orv-player-run-" + std::to_string(getpid()) + ".orv");
  ASSERT_TRUE(c.WriteFile(path.string()));

  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PlayerRunTestSaver";
  RegisterClass(&wc);
  HWND saver = CreateWindowEx(0, "PlayerRunTestSaver", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(saver, nullptr);
  ORVPlayerApp::SetManagerFactory(MakeQuitter);
  {
    ORVPlayerApp app(nullptr);
    app.Run(path.string().c_str(), saver);
    ASSERT_TRUE(gQuitter);
    // Start-up, the publication's reading and five page loads share one
    // open, held from start-up to the end.
    EXPECT_EQ(gQuitter->opens, 1);
    EXPECT_GE(gQuitter->users, 1);
    EXPECT_EQ(app.GetPublicationFile(), nullptr);  // released and freed at the end
    gQuitter.reset();
  }
  ORVPlayerApp::SetManagerFactory(nullptr);
  DestroyWindow(saver);
  fs::remove(path);
}

}  // namespace
