// Sound objects on a page in a run view, in this process, with the real
// sound manager over the headless wave-out: an application that logs what
// is executed, posted and broadcast, a pump of what the main loop runs, and
// wave files made by sox.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/sound_manager.h"
#include "media/sound_object.h"
#include "media/wave_player.h"
#include "platform/backend/audio.h"
#include "runtime/resource_object.h"
#include "tests/media/main_loop.h"
#include "tests/media/wave_fixture.h"
#include "tests/support/temp_tree.h"
#include "tests/objects/graphical_fixture.h"

namespace sound_object_test {

using graphical_test::Posted;

// What the application saw, with the virtual time.
struct Seen {
  uint32_t code;
  uint32_t at;
  ORVObjectCode target, source;
};

class SoundApp : public graphical_test::GraphicalApp {
 public:
  BOOL ExecuteAction(ORVObjectAction* action) override {
    if (action) executed.push_back({action->actionCode, timeGetTime(), action->target, {0, 0, 0}});
    return GraphicalApp::ExecuteAction(action);
  }
  BOOL BroadcastAction(ORVObjectAction* action) override {
    if (auto* sync = dynamic_cast<ORVSynchronizationObjectAction*>(action))
      broadcasts.push_back({action->actionCode, timeGetTime(), action->target, sync->source});
    return GraphicalApp::BroadcastAction(action);
  }
  int32_t PromptMissingFile(const char* path, int32_t flag1, int32_t flag2) override {
    prompts.push_back({path ? path : "", flag1});
    return GraphicalApp::PromptMissingFile(path, flag1, flag2);
  }
  ORVPalette* GetPalette() override { return palette ? palette : GraphicalApp::GetPalette(); }
  std::vector<Seen> executed;
  std::vector<Seen> broadcasts;
  std::vector<std::pair<std::string, int32_t>> prompts;  // path and code
  ORVPalette* palette = nullptr;  // the application's, where a test sets one
};

inline int32_t LineLeft(orv::platform::audio::Line line) {
  WORD left = 0, right = 0;
  orv::platform::audio::GetLineVolume(line, &left, &right);
  return left;
}
inline int32_t WaveLine() { return LineLeft(orv::platform::audio::Line::WaveOut); }
inline int32_t SynthLine() { return LineLeft(orv::platform::audio::Line::Synthesizer); }

class SoundObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphical_test::RegisterClasses();
    orv::RegisterSoundObjectClasses();
    for (auto line : {orv::platform::audio::Line::WaveOut, orv::platform::audio::Line::Synthesizer,
                      orv::platform::audio::Line::CompactDisc})
      orv::platform::audio::SetLineVolume(line, 65535, 65535);
    app = std::make_unique<SoundApp>();
    if (!app->GetResourceManager()) app->MakeResourceManager();
    manager = new ORVSoundManager;
    app->AdoptSoundManager(manager, [](ORVSoundManager* m) { delete m; }, manager);
    page = std::make_unique<ORVPlayerPage>(ORVObjectCode(0, 4, 0).GetClassId(), 1);
    page->GetPageProperties()->pageRect = ORVRect(0, 0, 640, 480);
    view = std::make_unique<graphical_test::TestRunView>(ORVRect(0, 0, 640, 480));
    app->AppendView(view.get());
  }
  void TearDown() override {
    if (entered) page->Leave(view.get());
    app->RemoveView(view.get());
    page.reset();
    view.reset();
    app->AdoptSoundManager(nullptr, nullptr, nullptr);
    app.reset();
  }

  // A sox sine of `seconds`, 16-bit stereo at the output's rate.
  std::string Tone(const std::string& name, double seconds) {
    EXPECT_TRUE(media_test::Sox("-n -r 44100 -c 2 -b 16 " + files.Path(name) + " synth " +
                                std::to_string(seconds) + " sine 440"));
    return files.Path(name);
  }
  // A resource child naming a file as it stands, of type `type`.
  static ORVPlayerExternalResourceObject* FileChild(ORVObject* owner, int32_t number, const std::string& path,
                                                    int32_t type) {
    auto* child = new ORVPlayerExternalResourceObject(orv::classid::kExternalResourceObject, number);
    auto* p = child->GetResourceProperties();
    p->identifier.fileName = path.c_str();
    p->identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    p->identifier.resourceType = type;
    owner->InsertAfter(child, nullptr);
    return child;
  }
  // A sound object of that kind on the page playing `path` (none when empty).
  template <typename Kind>
  Kind* AddSound(uint32_t classId, int32_t number, uint32_t flags, const std::string& path, int32_t type) {
    auto* object = new Kind(classId, number);
    object->GetSoundProperties()->flags = flags;
    if (!path.empty()) FileChild(object, number + 1, path, type);
    page->InsertAfter(object, nullptr);
    return object;
  }
  ORVPlayerWaveObject* AddWave(int32_t number, uint32_t flags, const std::string& path = "") {
    return AddSound<ORVPlayerWaveObject>(orv::classid::kWaveObject, number, flags, path, orv::restype::kWave);
  }
  ORVPlayerMidiObject* AddMidi(int32_t number, uint32_t flags, const std::string& path = "") {
    return AddSound<ORVPlayerMidiObject>(orv::classid::kMidiObject, number, flags, path, orv::restype::kMidi);
  }
  ORVPlayerCDAudioObject* AddCD(int32_t number, uint32_t flags) {
    return AddSound<ORVPlayerCDAudioObject>(orv::classid::kCDAudioObject, number, flags, "", 0);
  }
  void Enter() {
    view->SetPage(page.get());
    page->Enter(view.get());
    entered = true;
    page->Start();
  }
  // What the main loop runs, until the virtual clock reaches `until`.
  void RunUntil(uint32_t until) { media_test::RunMainLoopUntil(*app, until); }
  // An action as an action list addresses it to the object.
  BOOL Send(ORVObject* object, ORVObjectAction& action) {
    action.target = object->code;
    action.viewCode = view->code;
    action.pageCode = page->code;
    ORVActionContext context(action);
    return object->ReceiveAction(&action, context);
  }
  std::vector<uint32_t> ExecutedOnManager() const {
    std::vector<uint32_t> out;
    for (const Seen& s : app->executed)
      if (s.target == orv::code::kSoundManager) out.push_back(s.code);
    return out;
  }
  std::vector<Seen> BroadcastsFrom(const ORVObject* object) const {
    std::vector<Seen> out;
    for (const Seen& s : app->broadcasts)
      if (s.source == object->code) out.push_back(s);
    return out;
  }

  TempTree files;
  std::unique_ptr<SoundApp> app;
  ORVSoundManager* manager = nullptr;
  std::unique_ptr<ORVPlayerPage> page;
  std::unique_ptr<graphical_test::TestRunView> view;
  bool entered = false;
};

}  // namespace sound_object_test
