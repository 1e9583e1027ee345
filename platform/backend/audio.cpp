/*
 * Sums the registered inputs and the synthesizer into 16-bit stereo, with a single Output object
 * keeping the inputs, the recorder and the frame count. It starts on first use, and from then on
 * either SDL's callback pulls frames through Render or the moving virtual clock drives them
 * through VirtualClockMoved. One mutex covers mixing and changes to the inputs. Notices gathered
 * during a mix run only after that mutex is released, since they may call back in here and it is
 * not recursive.
 */
#include "platform/backend/audio.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/backend/backend.h"
#include "platform/backend/sdl_audio.h"
#include "platform/backend/wave_recorder.h"
#include "platform/user/message_queue.h"

namespace orv::platform::audio {
namespace {

// Frames mixed at a time: bounds the mixing buffers, not the latency.
constexpr size_t kChunk = 1024;

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

class Output {
 public:
  static Output& Get() {
    static Output* output = new Output;  // the audio thread may outlive exit
    return *output;
  }

  bool Available() {
    // Callers that arrive during the first start block here until Start is done, so kind_ is
    // settled when it is read.
    std::call_once(started_, [this] { Start(); });
    return kind_ != Kind::None;
  }

  bool Add(Input* input) {
    if (!Available()) return false;
    std::lock_guard<std::mutex> guard(lock_);
    inputs_.push_back(input);
    return true;
  }

  void Remove(Input* input) {
    std::lock_guard<std::mutex> guard(lock_);
    inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
  }

  void SetSynthesizer(PullFunction render) {
    // Must come before the lock: Start may call RecordTo, which takes the same mutex.
    Available();
    std::lock_guard<std::mutex> guard(lock_);
    synthesizer_ = std::move(render);
  }

  void Locked(const std::function<void(std::vector<Notice>*)>& change) {
    std::vector<Notice> notices;
    {
      std::lock_guard<std::mutex> guard(lock_);
      change(&notices);
    }
    for (Notice& n : notices) n();
  }

  bool RecordTo(const char* path) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!path || !*path) {
      recorder_.Close();
      return true;
    }
    return recorder_.Open(path, kRate, kChannels);
  }

  uint64_t FramesPlayed() const { return frames_.load(); }

  // The lock is held for the whole request, however many chunks it takes: 2500 frames are mixed as
  // 1024, 1024 and 452, and their notices run together at the end.
  void Render(int16_t* out, size_t count) {
    std::vector<Notice> notices;
    {
      std::lock_guard<std::mutex> guard(lock_);
      while (count > 0) {
        size_t n = std::min(count, kChunk);
        MixChunk(out, n, &notices);
        out += n * kChannels;
        count -= n;
      }
    }
    for (Notice& n : notices) n();
  }

  void VirtualClockMoved(DWORD now) {
    // A notice run by Render below may itself move the clock and land here again. The nested call
    // leaves lastNow_ alone, so the next outer call still counts that time.
    if (kind_ != Kind::Virtual || rendering_) return;
    rendering_ = true;
    // Unsigned subtraction survives the 32-bit clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    virtualMs_ += static_cast<DWORD>(now - lastNow_);
    lastNow_ = now;
    // Derived from the total time, not from each step, so rounding never builds up: 1 ms gives 44
    // frames, 10 ms gives 441.
    uint64_t target = virtualMs_ * kRate / 1000;
    uint64_t have = frames_.load();
    if (target > have) {
      if (Idle()) {
        frames_.store(target);
      } else {
        int16_t buffer[kChunk * kChannels];
        while (have < target) {
          size_t n = static_cast<size_t>(std::min<uint64_t>(target - have, kChunk));
          Render(buffer, n);
          have += n;
        }
      }
    }
    rendering_ = false;
  }

 private:
  enum class Kind { None, Virtual, Sdl };

  static void SdlCallback(int16_t* frames, size_t count) { Get().Render(frames, count); }

  void Start() {
    Backend& b = Backend::Get();
    if (b.PlaysSoundInVirtualTime()) {
      lastNow_ = b.Now();
      kind_ = Kind::Virtual;
      // Lets a wait stop at the next notice instead of jumping past it.
      MessageQueue::Get().AddDeadlineSource([this](DWORD* due) { return NextDue(due); });
    } else if (sdl::OpenAudio(kRate, &Output::SdlCallback)) {
      kind_ = Kind::Sdl;
    }
    if (kind_ == Kind::None) return;
    if (const char* path = std::getenv("ORV_AUDIO_OUT"); path && *path) RecordTo(path);
  }

  // Nothing to mix and nothing to keep: the clock moves on alone.
  bool Idle() {
    std::lock_guard<std::mutex> guard(lock_);
    return inputs_.empty() && !synthesizer_ && !recorder_.IsOpen();
  }

  // Headless: when the next notice of any input falls due.
  bool NextDue(DWORD* due) {
    std::lock_guard<std::mutex> guard(lock_);
    bool any = false;
    uint64_t nearest = 0;
    for (const Input* input : inputs_) {
      uint64_t f;
      if (input->FramesToNextNotice(&f) && (!any || f < nearest)) {
        nearest = f;
        any = true;
      }
    }
    if (!any) return false;
    uint64_t frame = frames_.load() + nearest;
    // Rounded up so the clock has reached the frame by then: 100 frames from the start gives 3 ms
    // (132 frames), as 2 ms would make only 88.
    uint64_t ms = (frame * 1000 + kRate - 1) / kRate;
    // Always a step ahead, so waiting for it moves the clock.
    uint64_t ahead = std::max<uint64_t>(ms, virtualMs_ + 1);
    *due = static_cast<DWORD>(lastNow_ + (ahead - virtualMs_));
    return true;
  }

  // Needs the lock held and n no larger than kChunk, the size of the buffers. Inputs add up in 32
  // bits and are clamped once at the end, so loud sources that cancel out are not clipped one by
  // one.
  void MixChunk(int16_t* out, size_t n, std::vector<Notice>* notices) {
    int32_t mix[kChunk * kChannels] = {};
    for (Input* input : inputs_) input->Mix(mix, n, notices);
    if (synthesizer_) {
      int16_t synth[kChunk * kChannels] = {};
      synthesizer_(synth, n);
      WORD left, right;
      GetLineVolume(Line::Synthesizer, &left, &right);
      for (size_t i = 0; i < n; ++i) {
        // 65535 leaves a sample as it is; at 32767 a sample of 10000 becomes 4999.
        mix[2 * i] += static_cast<int32_t>(int64_t{synth[2 * i]} * left / 65535);
        mix[2 * i + 1] += static_cast<int32_t>(int64_t{synth[2 * i + 1]} * right / 65535);
      }
    }
    for (size_t i = 0; i < n * kChannels; ++i) out[i] = Clamp16(mix[i]);
    recorder_.Write(out, n);
    frames_.fetch_add(n);
  }

  std::once_flag started_;
  Kind kind_ = Kind::None;
  std::mutex lock_;
  std::vector<Input*> inputs_;
  PullFunction synthesizer_;
  WaveRecorder recorder_;
  // Atomic because FramesPlayed reads it without the lock.
  std::atomic<uint64_t> frames_{0};
  // Headless: the virtual time mixed so far, from the output's start.
  uint64_t virtualMs_ = 0;
  DWORD lastNow_ = 0;
  bool rendering_ = false;
};

// Atomic so that volumes can be set without the output's lock; the synthesizer's is read afresh
// for each chunk.
struct LineState {
  std::atomic<WORD> left{65535};
  std::atomic<WORD> right{65535};
};
LineState g_lines[kLineCount];

}  // namespace

bool OutputAvailable() { return Output::Get().Available(); }
void SetSynthesizer(PullFunction render) { Output::Get().SetSynthesizer(std::move(render)); }
uint64_t FramesPlayed() { return Output::Get().FramesPlayed(); }
// The output is started here and not in Output::RecordTo, because Start calls that one from inside
// the call_once that Available would enter again.
bool RecordTo(const char* path) {
  if (!Output::Get().Available()) return false;
  return Output::Get().RecordTo(path);
}

void SetLineVolume(Line line, WORD left, WORD right) {
  LineState& s = g_lines[static_cast<int>(line)];
  s.left.store(left);
  s.right.store(right);
}

void GetLineVolume(Line line, WORD* left, WORD* right) {
  const LineState& s = g_lines[static_cast<int>(line)];
  *left = s.left.load();
  *right = s.right.load();
}

bool Add(Input* input) { return Output::Get().Add(input); }
void Remove(Input* input) { Output::Get().Remove(input); }
void Locked(const std::function<void(std::vector<Notice>*)>& change) { Output::Get().Locked(change); }
void VirtualClockMoved(DWORD now) { Output::Get().VirtualClockMoved(now); }
void Render(int16_t* out, size_t count) { Output::Get().Render(out, count); }

}  // namespace orv::platform::audio
