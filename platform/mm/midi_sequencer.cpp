/*
 * Alternates between sending events to the sink and letting it synthesize the frames up to the
 * next event. Start fixes the range, the rate and the event cursor; Render then moves the cursor
 * and the frame counter forward together, and calls Stop itself when the range is used up. The
 * events have to be in time order, since the cursor never looks back. Nothing here locks, so calls
 * from different threads must be serialised by the caller.
 */
#include "platform/mm/midi_sequencer.h"

#include <algorithm>

namespace orv::platform {
namespace {

// Messages that set up a channel rather than sound a note: a play that
// starts in the middle sends these first.
bool SetsUpChannel(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xB0 || kind == 0xC0 || kind == 0xD0 || kind == 0xE0;
}

}  // namespace

void MidiSequencer::Start(uint64_t fromUs, uint64_t toUs, int rate, MidiSink& sink) {
  if (playing_) Stop(sink);
  uint64_t length = file_->LengthUs();
  fromUs_ = std::min(fromUs, length);
  toUs_ = std::clamp(toUs, fromUs_, length);
  rate_ = rate > 0 ? rate : 44100;
  framesDone_ = 0;
  sink.Reset();
  const std::vector<MidiEvent>& events = file_->Events();
  next_ = 0;
  while (next_ < events.size() && events[next_].timeUs < fromUs_) {
    if (SetsUpChannel(events[next_].status)) sink.Send(events[next_]);
    ++next_;
  }
  playing_ = true;
}

void MidiSequencer::Stop(MidiSink& sink) {
  if (!playing_) return;
  playing_ = false;
  sink.AllNotesOff();
}

// Times before fromUs_ would wrap around; Start has already moved next_ past such events. At 44100
// Hz an event 1000 us in falls at 44.1 and gets frame 45.
uint64_t MidiSequencer::FrameOf(uint64_t timeUs) const {
  // The first frame at or after the time.
  return ((timeUs - fromUs_) * static_cast<uint64_t>(rate_) + 999999) / 1000000;
}

uint64_t MidiSequencer::PositionUs() const {
  uint64_t at = fromUs_ + framesDone_ * 1000000 / static_cast<uint64_t>(rate_);
  return std::min(at, toUs_);
}

void MidiSequencer::Render(MidiSink& sink, int16_t* frames, size_t count) {
  const std::vector<MidiEvent>& events = file_->Events();
  size_t done = 0;
  uint64_t endFrame = FrameOf(toUs_);
  while (playing_ && done < count) {
    // Leaves the next event, if any, on a later frame, so the synthesis below makes at least one
    // frame per round.
    while (next_ < events.size() && events[next_].timeUs < toUs_ && FrameOf(events[next_].timeUs) <= framesDone_) {
      sink.Send(events[next_]);
      ++next_;
    }
    if (framesDone_ >= endFrame) {
      Stop(sink);
      break;
    }
    uint64_t until = endFrame;
    if (next_ < events.size() && events[next_].timeUs < toUs_) until = FrameOf(events[next_].timeUs);
    size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, until - framesDone_));
    sink.Synthesize(frames + 2 * done, n);
    done += n;
    framesDone_ += n;
  }
  if (done < count) sink.Synthesize(frames + 2 * done, count - done);
}

}  // namespace orv::platform
