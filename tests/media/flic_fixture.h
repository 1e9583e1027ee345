// Small FLIC files for the decoder's tests, written from the format's
// tables: a 128-byte file header, frames of chunks. No tool writes FLIC
// files, so the chunk payloads are spelled out byte for byte by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dib.h"

namespace flic_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}

namespace type {
constexpr uint16_t kColour256 = 4, kDeltaFlc = 7, kColour64 = 11, kDeltaFli = 12, kBlack = 13, kByteRun = 15,
                   kFliCopy = 16, kStamp = 18;
}

struct Chunk {
  uint16_t type;
  Bytes payload;
};
using Frame = std::vector<Chunk>;

struct Flic {
  bool flc = false;
  uint16_t width = 8;
  uint16_t height = 4;
  uint16_t depth = 8;
  uint16_t flags = 3;
  uint32_t speed = 5;  // 1/70 s (FLI) or ms (FLC)
  int32_t count = -1;  // the header's frame count; -1: every frame written
  std::vector<Frame> frames;  // a ring frame is the one after count
};

inline Bytes EncodeFrame(const Frame& frame) {
  Bytes out;
  Put32(out, 0);
  Put16(out, 0xF1FA);
  Put16(out, uint32_t(frame.size()));
  out.resize(16, 0);
  for (const Chunk& c : frame) {
    Put32(out, uint32_t(6 + c.payload.size()));
    Put16(out, c.type);
    out.insert(out.end(), c.payload.begin(), c.payload.end());
  }
  Set32(out, 0, uint32_t(out.size()));
  return out;
}

inline Bytes Encode(const Flic& f) {
  Bytes out(128, 0);
  Set16(out, 4, f.flc ? 0xAF12 : 0xAF11);
  Set16(out, 6, uint32_t(f.count >= 0 ? f.count : int32_t(f.frames.size())));
  Set16(out, 8, f.width);
  Set16(out, 10, f.height);
  Set16(out, 12, f.depth);
  Set16(out, 14, f.flc ? f.flags : 0);
  if (f.flc) Set32(out, 16, f.speed);
  else Set16(out, 16, f.speed);
  std::vector<size_t> starts;
  for (const Frame& frame : f.frames) {
    starts.push_back(out.size());
    Bytes b = EncodeFrame(frame);
    out.insert(out.end(), b.begin(), b.end());
  }
  if (f.flc) {
    Set32(out, 80, 128);
    Set32(out, 84, uint32_t(starts.size() > 1 ? starts[1] : 0));
  }
  Set32(out, 0, uint32_t(out.size()));
  return out;
}

// Palette packets (skip, count, colours as r, g, b triples).
struct ColourPacket {
  uint8_t skip;
  uint8_t count;  // 0 means 256
  Bytes rgb;
};
inline Bytes Colours(const std::vector<ColourPacket>& packets) {
  Bytes out;
  Put16(out, uint32_t(packets.size()));
  for (const ColourPacket& p : packets) {
    out.push_back(p.skip);
    out.push_back(p.count);
    out.insert(out.end(), p.rgb.begin(), p.rgb.end());
  }
  return out;
}

// A frame that paints the whole picture one index.
inline Frame Solid(uint8_t index, uint16_t width, uint16_t height) {
  Bytes payload;
  for (uint16_t y = 0; y < height; ++y) {
    payload.push_back(0);
    for (uint16_t x = 0; x < width; x += 100) {
      uint16_t n = uint16_t(width - x < 100 ? width - x : 100);
      payload.push_back(uint8_t(n));
      payload.push_back(index);
    }
  }
  return {{type::kByteRun, payload}};
}

// A DELTA_FLI frame that sets one pixel.
inline Frame Pixel(uint16_t x, uint16_t y, uint8_t index) {
  Bytes payload;
  Put16(payload, y);
  Put16(payload, 1);
  payload.push_back(1);  // one packet
  payload.push_back(uint8_t(x));
  payload.push_back(1);
  payload.push_back(index);
  return {{type::kDeltaFli, payload}};
}

// The picture's indices, rows from the top.
inline std::vector<Bytes> Rows(const ORVDib& dib) {
  std::vector<Bytes> rows;
  for (int32_t y = 0; y < dib.Height(); ++y) {
    int32_t position = 0;
    const uint8_t* p = dib.PixelAddress(0, y, &position);
    rows.emplace_back(p, p + dib.Width());
  }
  return rows;
}

inline Bytes Image(const ORVDib& dib) { return Bytes(dib.GetBits(), dib.GetBits() + dib.GetImageBytes()); }

}  // namespace flic_test
