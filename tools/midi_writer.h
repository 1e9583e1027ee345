// Standard MIDI files for tests and the demo: tracks of notes, programs,
// controllers and tempo changes placed at ticks, written as format 0 or 1
// with running status, optionally inside a RIFF "RMID" wrapper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/container_writer.h"

namespace orv::writer {

class MidiTrack {
 public:
  void Tempo(uint32_t tick, uint32_t usPerQuarter);
  // A note on at `tick` and its note off `length` ticks later.
  void Note(uint32_t tick, uint32_t length, uint8_t channel, uint8_t key, uint8_t velocity = 100);
  void Program(uint32_t tick, uint8_t channel, uint8_t program);
  void Controller(uint32_t tick, uint8_t channel, uint8_t controller, uint8_t value);
  // Any event's bytes as they stand (status included).
  void Raw(uint32_t tick, Bytes bytes);
  // The end-of-track event's tick; without it, the last event's.
  void End(uint32_t tick) { end_ = tick; }

  // The track chunk's body: events in tick order (ties in the order they
  // were added), channel messages with running status when `running`.
  Bytes Body(bool running) const;

 private:
  struct Event {
    uint32_t tick;
    Bytes bytes;
  };
  void Add(uint32_t tick, Bytes bytes) { events_.push_back(Event{tick, std::move(bytes)}); }
  std::vector<Event> events_;
  int64_t end_ = -1;
};

struct MidiSong {
  uint16_t format = 1;
  // Ticks per quarter note, or an SMPTE division word (high bit set).
  uint16_t division = 480;
  bool runningStatus = true;
  std::vector<MidiTrack> tracks;
};

Bytes WriteMidiFile(const MidiSong& song);
// The file inside a RIFF "RMID" wrapper.
Bytes WrapRmid(const Bytes& midi);
// A short tune: one track of quarter notes of the C major scale at 120
// beats a minute on the piano, `notes` long (500 ms each).
MidiSong ScaleTune(int notes);
bool SaveBytes(const std::string& path, const Bytes& bytes);

}  // namespace orv::writer
