/*
 * Collects track events in the order callers add them and turns them into Standard MIDI File bytes
 * only when a song is written. Body sorts a track's events, replaces ticks by the distance from
 * the event before and closes the track; WriteMidiFile puts each body in a chunk behind the
 * header. MIDI lengths are big-endian, while the optional RIFF wrapper uses little-endian ones.
 */
#include "tools/midi_writer.h"

#include <algorithm>
#include <fstream>

namespace orv::writer {
namespace {

// Writes a variable-length quantity: seven-bit groups are gathered low first, then put out in
// reverse with the top bit set on all but the last. 480 gives groups 0x60 and 0x03, written as
// 0x83 0x60; zero still gives one byte.
void Quantity(Bytes* out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value && n < 5);
  while (n-- > 0) out->push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

void Be32(Bytes* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}
void Be16(Bytes* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
void Le32(Bytes* out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

void MidiTrack::Tempo(uint32_t tick, uint32_t usPerQuarter) {
  // The tempo is a 24-bit value, high byte first: 500000 is written as 07 A1 20.
  Add(tick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
             static_cast<uint8_t>(usPerQuarter)});
}

void MidiTrack::Note(uint32_t tick, uint32_t length, uint8_t channel, uint8_t key, uint8_t velocity) {
  Add(tick, {static_cast<uint8_t>(0x90 | (channel & 0x0F)), key, velocity});
  Add(tick + length, {static_cast<uint8_t>(0x80 | (channel & 0x0F)), key, 0});
}

void MidiTrack::Program(uint32_t tick, uint8_t channel, uint8_t program) {
  Add(tick, {static_cast<uint8_t>(0xC0 | (channel & 0x0F)), program});
}

void MidiTrack::Controller(uint32_t tick, uint8_t channel, uint8_t controller, uint8_t value) {
  Add(tick, {static_cast<uint8_t>(0xB0 | (channel & 0x0F)), controller, value});
}

void MidiTrack::Raw(uint32_t tick, Bytes bytes) { Add(tick, std::move(bytes)); }

Bytes MidiTrack::Body(bool running) const {
  std::vector<Event> sorted = events_;
  // The sort must be stable. When one note ends on the tick where the same key starts again, the
  // note off added first has to stay ahead of the new note on.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
  Bytes out;
  uint32_t at = 0;
  uint8_t status = 0;
  for (const Event& e : sorted) {
    Quantity(&out, e.tick - at);
    at = e.tick;
    const uint8_t first = e.bytes.empty() ? 0 : e.bytes[0];
    size_t skip = 0;
    if (first >= 0x80 && first < 0xF0) {
      if (running && first == status) skip = 1;
      status = first;
    } else if (first >= 0xF0) {
      // Meta and system events cancel running status, so the next channel message carries its
      // status byte again.
      status = 0;
    }
    out.insert(out.end(), e.bytes.begin() + skip, e.bytes.end());
  }
  uint32_t end = end_ >= 0 ? static_cast<uint32_t>(end_) : at;
  // An end tick before the last event gives a distance of 0 instead of wrapping round.
  Quantity(&out, end >= at ? end - at : 0);
  out.insert(out.end(), {0xFF, 0x2F, 0x00});
  return out;
}

Bytes WriteMidiFile(const MidiSong& song) {
  Bytes out{'M', 'T', 'h', 'd'};
  Be32(&out, 6);
  Be16(&out, song.format);
  Be16(&out, static_cast<uint16_t>(song.tracks.size()));
  Be16(&out, song.division);
  for (const MidiTrack& track : song.tracks) {
    Bytes body = track.Body(song.runningStatus);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Be32(&out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

Bytes WrapRmid(const Bytes& midi) {
  Bytes out{'R', 'I', 'F', 'F'};
  uint32_t dataSize = static_cast<uint32_t>(midi.size());
  // Counts the form type (4), the data chunk's head (8), the data and its pad byte: 21 bytes of
  // MIDI give 34. The data chunk's own length leaves the pad out.
  Le32(&out, 4 + 8 + dataSize + (dataSize & 1));
  out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
  Le32(&out, dataSize);
  out.insert(out.end(), midi.begin(), midi.end());
  if (dataSize & 1) out.push_back(0);
  return out;
}

MidiSong ScaleTune(int notes) {
  static const uint8_t kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};
  MidiSong song;
  song.format = 0;
  song.division = 480;
  MidiTrack track;
  track.Tempo(0, 500000);
  track.Program(0, 0, 0);
  for (int i = 0; i < notes; ++i) track.Note(static_cast<uint32_t>(i) * 480, 480, 0, kScale[i % 8]);
  song.tracks.push_back(std::move(track));
  return song;
}

bool SaveBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace orv::writer
