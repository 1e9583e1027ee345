// Headless: the desktop lives in memory, time is virtual and moves only at
// the window system's waiting points, input comes from ORV_SCRIPT.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/backend/backend.h"
#include "platform/backend/script.h"
#include "platform/backend/trace.h"
#include "platform/user/user.h"

namespace orv::platform {
namespace {

// a is at or before b on the wrapping 32-bit clock.
bool NotAfter(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) <= 0; }

// Work done without waiting costs time too: this many clock readings or
// messages taken make one millisecond, so a program that never waits (pages
// that jump to each other at once) still reaches its scripted input.
constexpr int kWorkPerMillisecond = 16;
// A run whose script is used up ends when nothing but timer ticks has
// happened for this long.
constexpr DWORD kQuietEnd = 60000;

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(const DesktopFormat& format) : format_(format) {
    if (const char* start = std::getenv("ORV_CLOCK_START")) {
      char* end = nullptr;
      unsigned long v = std::strtoul(start, &end, 10);
      if (*start && *end == '\0') start_ = static_cast<DWORD>(v);
    }
    now_ = start_;
    if (const char* path = std::getenv("ORV_SCRIPT"); path && *path) LoadScript(path);
  }

  DesktopFormat Format() const override { return format_; }
  DWORD Now() override { return now_; }
  void Sleep(DWORD ms) override { MoveBy(ms); }
  void PollTick() override { MoveBy(1); }
  void FirstPoll() override { MoveBy(1); }

  DWORD ReadClock() override {
    Work();
    return now_;
  }
  void Work() override {
    if (++work_ >= kWorkPerMillisecond) MoveBy(1);
  }

  bool RunIsOver(const Waiting& w) override {
    if (MoreInputExpected() || w.others) return false;
    // A question that no scripted answer will reach is never answered.
    if (w.modal || !w.timers) return true;
    return static_cast<DWORD>(now_ - w.quietSince) >= kQuietEnd;
  }
  DWORD BusyPresentInterval() const override { return 0; }  // nobody looks
  SIZE PreviewBoxSize() const override { return SIZE{152, 112}; }  // the platform's preview box
  bool PlaysSoundInVirtualTime() const override { return true; }

  bool Wait(bool hasDeadline, DWORD deadline) override {
    work_ = 0;
    if (!pending_.empty()) return true;
    if (next_ < script_.size()) {
      DWORD due = start_ + script_[next_].time;
      if (!hasDeadline || NotAfter(due, deadline)) {
        if (!NotAfter(due, now_)) SetNow(due);
        return true;
      }
    }
    if (!hasDeadline) return false;
    if (!NotAfter(deadline, now_)) SetNow(deadline);
    return true;
  }

  bool TakeInput(InputEvent* event) override {
    while (pending_.empty() && next_ < script_.size() && NotAfter(start_ + script_[next_].time, now_))
      Expand(script_[next_++]);
    if (pending_.empty()) return false;
    *event = pending_.front();
    pending_.pop_front();
    return true;
  }

  bool MoreInputExpected() const override { return !pending_.empty() || next_ < script_.size(); }
  // Nothing is shown; snapshots compose the desktop when they are taken.
  void Present(Screen&, const std::vector<RECT>&) override {}
  // A US keyboard's letters, digits and space, and the control keys.
  int KeyCharacter(int vk, bool shift) const override {
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) return vk;
    return ControlKeyCharacter(vk);
  }
  void Wake() override {}

 private:
  void MoveBy(DWORD ms) {
    SetNow(now_ + ms);
    work_ = 0;
  }
  // Sound is consumed as the clock moves.
  void SetNow(DWORD now) {
    now_ = now;
    audio::VirtualClockMoved(now_);
  }

  void LoadScript(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Refuse(std::string("cannot read the script ") + path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseScript(text.str(), &script_, &error)) Refuse(std::string(path) + ": " + error);
  }

  void Push(InputEvent::Kind kind, const ScriptEvent& s, int key = 0) {
    InputEvent e;
    e.kind = kind;
    e.x = s.x;
    e.y = s.y;
    e.button = s.button;
    e.key = key ? key : s.key;
    e.file = s.text;
    pending_.push_back(e);
  }

  void Expand(const ScriptEvent& s) {
    using K = InputEvent::Kind;
    using V = ScriptEvent::Verb;
    switch (s.verb) {
      case V::Move: Push(K::MouseMove, s); break;
      case V::Down: Push(K::MouseMove, s); Push(K::ButtonDown, s); break;
      case V::Up: Push(K::MouseMove, s); Push(K::ButtonUp, s); break;
      case V::Click: Push(K::MouseMove, s); Push(K::ButtonDown, s); Push(K::ButtonUp, s); break;
      case V::DoubleClick:
        Push(K::MouseMove, s);
        Push(K::ButtonDown, s);
        Push(K::ButtonUp, s);
        Push(K::DoubleClick, s);
        Push(K::ButtonUp, s);
        break;
      case V::Key: Push(K::KeyDown, s); Push(K::KeyUp, s); break;
      case V::KeyDown: Push(K::KeyDown, s); break;
      case V::KeyUp: Push(K::KeyUp, s); break;
      case V::Text:
        for (unsigned char c : s.text) Push(K::Char, s, c);
        break;
      case V::Snap: Push(K::Snap, s); break;
      case V::Quit: Push(K::Quit, s); break;
    }
  }

  DesktopFormat format_;
  DWORD start_ = 0;
  DWORD now_ = 0;
  int work_ = 0;  // since the clock last moved
  std::vector<ScriptEvent> script_;
  size_t next_ = 0;
  std::deque<InputEvent> pending_;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(const DesktopFormat& format) {
  return std::make_unique<HeadlessBackend>(format);
}

}  // namespace orv::platform
