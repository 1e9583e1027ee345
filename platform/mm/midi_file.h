// Standard MIDI files (format 0 and 1, also inside a RIFF "RMID" wrapper)
// read into one list of channel events timed in microseconds from the
// file's tempo map, so that lengths and positions in milliseconds are exact.
// The data is untrusted: every length is checked against what holds it, a
// track cut short ends where its data does, and nothing is allocated beyond
// what the bytes can describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::platform {

// A channel voice message (0x80..0xEF) and when it sounds.
struct MidiEvent {
  uint64_t timeUs = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

class MidiFile {
 public:
  // Reads a whole file's bytes; false with `error` set when it cannot be
  // played (not a MIDI file, format 2, no track, a length beyond 32-bit
  // milliseconds).
  bool Parse(const uint8_t* data, size_t size, std::string* error);

  int Format() const { return format_; }
  int TrackCount() const { return trackCount_; }
  // Ticks per quarter note; for SMPTE timing 0 (see FramesPerSecond).
  int TicksPerQuarter() const { return ticksPerQuarter_; }
  // SMPTE timing: 24, 25, 29 (30 drop-frame) or 30; 0 for metrical timing.
  int FramesPerSecond() const { return framesPerSecond_; }
  // Every channel event of every track, in time order (ties keep the
  // order of the tracks and of the events in a track).
  const std::vector<MidiEvent>& Events() const { return events_; }
  // The end of the last track (its end-of-track event, else its last one).
  uint64_t LengthUs() const { return lengthUs_; }
  uint32_t LengthMs() const { return static_cast<uint32_t>(lengthUs_ / 1000); }
  // Microseconds per quarter note in force at `timeUs` (500000 before any
  // tempo event).
  uint32_t TempoAt(uint64_t timeUs) const;

 private:
  struct TempoChange {
    uint64_t tick;
    // Sum of ticks x tempo up to `tick`: times are this over the division.
    unsigned __int128 sum;
    uint64_t timeUs;
    uint32_t usPerQuarter;
  };

  bool ParseTracks(const uint8_t* data, size_t size, int declaredTracks, std::string* error);
  unsigned __int128 TicksToUs(uint64_t tick) const;

  int format_ = 0;
  int trackCount_ = 0;
  int ticksPerQuarter_ = 0;
  int framesPerSecond_ = 0;
  int ticksPerFrame_ = 0;
  std::vector<MidiEvent> events_;
  std::vector<TempoChange> tempos_;
  uint64_t lengthUs_ = 0;
};

}  // namespace orv::platform
