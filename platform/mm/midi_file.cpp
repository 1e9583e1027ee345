#include "platform/mm/midi_file.h"

#include <algorithm>

namespace orv::platform {
namespace {

constexpr uint32_t kDefaultTempo = 500000;  // 120 quarter notes a minute
// A track whose ticks pass this is damaged; it keeps the times of the
// tempo arithmetic well inside 128 bits.
constexpr uint64_t kMaxTick = uint64_t{1} << 48;
// Lengths are answered as 32-bit milliseconds, -1 reserved.
constexpr uint64_t kMaxLengthUs = uint64_t{0xFFFFFFFE} * 1000;

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Reads the bytes of one track; stops, keeping what came before, where the
// data ends or stops making sense.
class TrackReader {
 public:
  TrackReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }
  bool Byte(uint8_t* value) {
    if (pos_ >= size_) return false;
    *value = data_[pos_++];
    return true;
  }
  bool Peek(uint8_t* value) const {
    if (pos_ >= size_) return false;
    *value = data_[pos_];
    return true;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  bool Quantity(uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(&b)) return false;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *value = v;
        return true;
      }
    }
    return false;
  }
  bool Skip(uint32_t n) {
    if (n > size_ - pos_) return false;
    pos_ += n;
    return true;
  }
  const uint8_t* Here() const { return data_ + pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct TempoMark {
  uint64_t tick;
  uint32_t usPerQuarter;
};

int DataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Appends one track's events, timed in ticks until the tempo map is known,
// and its tempo marks; answers the tick where it ends.
uint64_t ReadTrack(const uint8_t* data, size_t size, std::vector<MidiEvent>* events,
                   std::vector<TempoMark>* tempos) {
  TrackReader in(data, size);
  uint64_t tick = 0;
  uint8_t running = 0;
  while (!in.AtEnd()) {
    uint32_t delta;
    if (!in.Quantity(&delta)) break;
    if (tick + delta > kMaxTick) break;
    uint8_t first;
    if (!in.Peek(&first)) break;
    uint8_t status;
    if (first & 0x80) {
      in.Byte(&status);
    } else if (running) {
      status = running;
    } else {
      break;  // a data byte with no status to repeat
    }
    if (status < 0xF0) {
      MidiEvent e;
      e.status = status;
      if (!in.Byte(&e.data1) || (e.data1 & 0x80)) break;
      if (DataBytes(status) == 2 && (!in.Byte(&e.data2) || (e.data2 & 0x80))) break;
      running = status;
      tick += delta;
      e.timeUs = tick;
      events->push_back(e);
      continue;
    }
    // System exclusive and meta events cancel running status.
    running = 0;
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!in.Quantity(&length) || !in.Skip(length)) break;
      tick += delta;
      continue;
    }
    if (status != 0xFF) break;  // no other system message belongs in a file
    uint8_t type;
    uint32_t length;
    if (!in.Byte(&type) || !in.Quantity(&length)) break;
    const uint8_t* body = in.Here();
    if (!in.Skip(length)) break;
    tick += delta;
    if (type == 0x2F) return tick;
    if (type == 0x51 && length >= 3) {
      uint32_t tempo = (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2];
      if (tempo > 0) tempos->push_back(TempoMark{tick, tempo});
    }
  }
  return tick;
}

}  // namespace

bool MidiFile::Parse(const uint8_t* data, size_t size, std::string* error) {
  *this = MidiFile();
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!data) return fail("no data");
  // A RIFF "RMID" file carries the MIDI file in its "data" chunk.
  if (size >= 12 && std::equal(data, data + 4, "RIFF") && std::equal(data + 8, data + 12, "RMID")) {
    size_t end = std::min<uint64_t>(size, uint64_t{Le32(data + 4)} + 8);
    size_t pos = 12;
    bool found = false;
    while (pos + 8 <= end && !found) {
      uint64_t length = Le32(data + pos + 4);
      if (std::equal(data + pos, data + pos + 4, "data")) {
        data += pos + 8;
        size = static_cast<size_t>(std::min<uint64_t>(length, end - pos - 8));
        found = true;
      } else {
        uint64_t next = pos + 8 + length + (length & 1);
        if (next > end) break;
        pos = static_cast<size_t>(next);
      }
    }
    if (!found) return fail("RMID file without a data chunk");
  }
  if (size < 14 || !std::equal(data, data + 4, "MThd")) return fail("not a MIDI file");
  uint32_t headerLength = Be32(data + 4);
  if (headerLength < 6 || headerLength > size - 8) return fail("bad header length");
  format_ = Be16(data + 8);
  int declaredTracks = Be16(data + 10);
  uint16_t division = Be16(data + 12);
  if (format_ > 1) return fail("only formats 0 and 1 are played");
  if (declaredTracks == 0) return fail("no tracks");
  if (division & 0x8000) {
    int fps = -static_cast<int8_t>(division >> 8);
    ticksPerFrame_ = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame_ == 0)
      return fail("bad SMPTE division");
    framesPerSecond_ = fps;
  } else {
    if (division == 0) return fail("zero ticks per quarter note");
    ticksPerQuarter_ = division;
  }
  return ParseTracks(data + 8 + headerLength, size - 8 - headerLength, declaredTracks, error);
}

bool MidiFile::ParseTracks(const uint8_t* data, size_t size, int declaredTracks, std::string* error) {
  std::vector<TempoMark> marks;
  uint64_t endTick = 0;
  size_t pos = 0;
  while (trackCount_ < declaredTracks && size - pos >= 8) {
    uint64_t length = Be32(data + pos + 4);
    // A chunk that claims more than the file holds keeps what there is.
    size_t body = static_cast<size_t>(std::min<uint64_t>(length, size - pos - 8));
    if (std::equal(data + pos, data + pos + 4, "MTrk")) {
      endTick = std::max(endTick, ReadTrack(data + pos + 8, body, &events_, &marks));
      ++trackCount_;
    }
    pos += 8 + body;
  }
  if (trackCount_ == 0) {
    events_.clear();
    if (error) *error = "no tracks";
    return false;
  }
  // Equal ticks keep the order of the tracks and of the events in each.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.timeUs < b.timeUs; });
  std::stable_sort(marks.begin(), marks.end(), [](const TempoMark& a, const TempoMark& b) { return a.tick < b.tick; });
  if (ticksPerQuarter_) {
    // Times are floor(sum of ticks x tempo / division): the sum is kept
    // exact at each change, so no rounding piles up over a long file.
    uint64_t tick = 0;
    uint32_t tempo = kDefaultTempo;
    unsigned __int128 sum = 0;
    tempos_.push_back(TempoChange{0, 0, 0, tempo});
    for (const TempoMark& m : marks) {
      sum += static_cast<unsigned __int128>(m.tick - tick) * tempo;
      tick = m.tick;
      tempo = m.usPerQuarter;
      uint64_t us = static_cast<uint64_t>(sum / ticksPerQuarter_);
      if (tempos_.back().tick == tick) {
        tempos_.back().usPerQuarter = tempo;
      } else {
        tempos_.push_back(TempoChange{tick, sum, us, tempo});
      }
    }
  }
  unsigned __int128 endUs = TicksToUs(endTick);
  if (endUs > kMaxLengthUs) {
    events_.clear();
    if (error) *error = "longer than the longest length that can be answered";
    return false;
  }
  lengthUs_ = static_cast<uint64_t>(endUs);
  for (MidiEvent& e : events_) e.timeUs = static_cast<uint64_t>(TicksToUs(e.timeUs));
  return true;
}

unsigned __int128 MidiFile::TicksToUs(uint64_t tick) const {
  if (framesPerSecond_) {
    // 29 stands for 30 drop-frame: 30000 / 1001 frames a second.
    unsigned __int128 n = static_cast<unsigned __int128>(tick) * 1000000;
    if (framesPerSecond_ == 29) return n * 1001 / (30000u * ticksPerFrame_);
    return n / (static_cast<unsigned>(framesPerSecond_) * ticksPerFrame_);
  }
  // The last change at or before the tick.
  auto it = std::upper_bound(tempos_.begin(), tempos_.end(), tick,
                             [](uint64_t t, const TempoChange& c) { return t < c.tick; });
  const TempoChange& c = *(it - 1);
  unsigned __int128 sum = c.sum + static_cast<unsigned __int128>(tick - c.tick) * c.usPerQuarter;
  return sum / ticksPerQuarter_;
}

uint32_t MidiFile::TempoAt(uint64_t timeUs) const {
  uint32_t tempo = kDefaultTempo;
  for (const TempoChange& c : tempos_) {
    if (c.timeUs > timeUs) break;
    tempo = c.usPerQuarter;
  }
  return tempo;
}

}  // namespace orv::platform
