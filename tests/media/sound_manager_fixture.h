// The sound manager in a test application: the player with its event queue,
// a pump that runs the queue, the update controller and window messages on
// the virtual clock, owners that record the notices they hear, and a wave
// source over PCM that sox made.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/sound_manager.h"
#include "media/wave_source.h"
#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/object.h"
#include "runtime/time.h"
#include "tests/media/main_loop.h"
#include "tests/objects/graphical_fixture.h"

namespace sound_test {

// A notice as an owner heard it.
struct Heard {
  uint32_t verb;
  uint32_t at;
  int32_t owner;
};

inline std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}
inline BOOL Record(const ORVObjectAction& action, int32_t owner) {
  Log().push_back({action.actionCode, timeGetTime(), owner});
  return TRUE;
}

// An object on page (0,4,1) in view (3,0,1) that records what reaches it.
class Listener : public ORVObject {
 public:
  explicit Listener(int32_t number) : ORVObject(ORVObjectCode(7, 20, 0).GetClassId(), number) {
    viewCode = ORVObjectCode(3, 0, 1);
    pageCode = ORVObjectCode(0, 4, 1);
    Register();
  }
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext&) override { return Record(*action, code.number); }
  ORVObject* Clone() const override { return nullptr; }
};

// The verbs owner `n` heard, in order.
inline std::vector<uint32_t> VerbsOf(int32_t owner) {
  std::vector<uint32_t> verbs;
  for (const Heard& h : Log())
    if (h.owner == owner) verbs.push_back(h.verb);
  return verbs;
}

// The first time `owner` heard `verb`, or -1.
inline int64_t TimeOf(int32_t owner, uint32_t verb) {
  for (const Heard& h : Log())
    if (h.owner == owner && h.verb == verb) return h.at;
  return -1;
}

// Sound data in memory, as a resource would lend it.
class MemoryWaveSource : public ORVWaveSource {
 public:
  MemoryWaveSource(const WAVEFORMATEX& f, std::vector<uint8_t> bytes) : format(f), data(std::move(bytes)) {}
  BOOL Open() override { return TRUE; }
  void Close() override {}
  void GetBufferPlan(int32_t& count, int32_t& bytes) override {
    count = 8;
    bytes = int32_t(format.nAvgBytesPerSec);
  }
  const WAVEFORMATEX* GetFormat() override { return &format; }
  uint32_t GetDataSize() override { return uint32_t(data.size()); }
  int32_t Lock(uint32_t offset, const uint8_t*& bytes, uint32_t& length) override {
    if (offset > data.size()) return -1;
    length = std::min<uint32_t>(length, uint32_t(data.size() - offset));
    bytes = data.data() + offset;
    return 1;
  }
  void Unlock(int32_t) override {}
  ORVWaveSource* Clone() override { return new MemoryWaveSource(format, data); }

  WAVEFORMATEX format;
  std::vector<uint8_t> data;
};

// `seconds` of a 440 Hz tone, 8-bit mono at 8000 Hz, made by sox.
inline std::unique_ptr<MemoryWaveSource> SoxTone(double seconds) {
  const std::string path = testing::TempDir() + "sound_manager_tone_" + std::to_string(getpid()) + ".raw";
  const std::string command = "sox -q -n -r 8000 -b 8 -e unsigned-integer -c 1 -t raw '" + path +
                              "' synth " + std::to_string(seconds) + " sine 440";
  if (std::system(command.c_str()) != 0) return nullptr;
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  std::remove(path.c_str());
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = 8000;
  format.nAvgBytesPerSec = 8000;
  format.nBlockAlign = 1;
  format.wBitsPerSample = 8;
  return std::make_unique<MemoryWaveSource>(format, std::move(bytes));
}

// The wave-out line's left volume, read from the layer's mixer.
inline int32_t WaveLine() {
  WORD left = 0, right = 0;
  orv::platform::audio::GetLineVolume(orv::platform::audio::Line::WaveOut, &left, &right);
  return left;
}
inline int32_t SynthLine() {
  WORD left = 0, right = 0;
  orv::platform::audio::GetLineVolume(orv::platform::audio::Line::Synthesizer, &left, &right);
  return left;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    for (auto line : {orv::platform::audio::Line::WaveOut, orv::platform::audio::Line::Synthesizer,
                      orv::platform::audio::Line::CompactDisc})
      orv::platform::audio::SetLineVolume(line, 65535, 65535);
    app = std::make_unique<graphical_test::GraphicalApp>();
    manager = new ORVSoundManager;
    app->AdoptSoundManager(manager, [](ORVSoundManager* m) { delete m; }, manager);
  }
  void TearDown() override {
    app->AdoptSoundManager(nullptr, nullptr, nullptr);
    app.reset();
  }

  // Runs what the main loop runs until the virtual clock reaches `until`.
  void RunUntil(uint32_t until) { media_test::RunMainLoopUntil(*app, until); }
  void RunFor(uint32_t ms) { RunUntil(timeGetTime() + ms); }

  // A stop or volume action as a publication addresses it to the manager.
  static std::unique_ptr<ORVSoundObjectAction> ManagerAction(uint32_t verb, uint8_t kinds, int32_t fade) {
    auto a = std::make_unique<ORVSoundObjectAction>();
    a->target = orv::code::kSoundManager;
    a->actionCode = verb;
    a->channels = kinds;
    a->fadeTime = fade;
    return a;
  }

  std::unique_ptr<graphical_test::GraphicalApp> app;
  ORVSoundManager* manager = nullptr;
};

}  // namespace sound_test
