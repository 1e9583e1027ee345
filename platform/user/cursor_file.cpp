// Cursor files (.cur, and .ico read the same way): the directory, the first
// image's bitmap with its colour table, picture and mask, every size and
// offset checked against the file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gdi/dib_geometry.h"
#include "platform/shell/paths.h"
#include "platform/user/cursor.h"
#include "platform/user/user.h"

namespace {

constexpr size_t kMaxCursorFile = 1 << 20;

// Reads little-endian without a bounds check (0x34, 0x12 gives 0x1234), so the caller must have
// checked the range.
uint16_t U16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24);
}

// Leaves out untouched until every check has passed.
bool Decode(const std::vector<uint8_t>& d, orv::platform::CursorImage* out) {
  if (d.size() < 6 + 16 || U16(d, 0) != 0) return false;
  uint16_t type = U16(d, 2), count = U16(d, 4);
  if ((type != 1 && type != 2) || count == 0) return false;
  const size_t entry = 6;
  uint32_t bytes = U32(d, entry + 8), offset = U32(d, entry + 12);
  // The offset is tested first, so that the subtraction after it cannot wrap below zero. At least
  // 40 bytes are needed for the header fields read next.
  if (offset >= d.size() || bytes > d.size() - offset || bytes < 40) return false;
  size_t at = offset;
  uint32_t headerSize = U32(d, at);
  if (headerSize < 40 || headerSize > bytes) return false;
  int32_t width = static_cast<int32_t>(U32(d, at + 4));
  int32_t height = static_cast<int32_t>(U32(d, at + 8)) / 2;  // picture and mask stacked
  uint16_t bits = U16(d, at + 14);
  uint32_t compression = U32(d, at + 16);
  uint32_t used = U32(d, at + 32);
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // A count of zero or one too large for the depth means a full table: at 4 bits, 0 gives 16
  // colours and 10 gives 10.
  uint32_t colours = bits <= 8 ? (used && used <= (1u << bits) ? used : 1u << bits) : 0;
  size_t paletteAt = at + headerSize;
  size_t xorStride = static_cast<size_t>(orv::gdi::DibRowBytes(width, bits));
  size_t andStride = static_cast<size_t>(orv::gdi::DibRowBytes(width, 1));
  size_t xorAt = paletteAt + colours * 4;
  size_t andAt = xorAt + xorStride * height;
  size_t end = andAt + andStride * height;
  // Palette, picture and mask follow one another, so this single test covers every read in the
  // loops below.
  if (end > offset + static_cast<size_t>(bytes)) return false;

  out->width = width;
  out->height = height;
  // Only type 2 carries a hot spot; type 1 gets the centre. The clamp then keeps it inside the
  // picture.
  out->hotX = type == 2 ? U16(d, entry + 4) : width / 2;
  out->hotY = type == 2 ? U16(d, entry + 6) : height / 2;
  out->hotX = std::min(out->hotX, width - 1);
  out->hotY = std::min(out->hotY, height - 1);
  out->argb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up: for a height of 32, y 0 reads stored row 31.
    const uint8_t* row = &d[xorAt + xorStride * (height - 1 - y)];
    const uint8_t* mask = &d[andAt + andStride * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0, alpha = 0xFF;
      if (bits <= 8) {
        // The leftmost pixel has the highest bits. At 4 bits, x 2 gives shift 4 and x 3 gives
        // shift 0, both in byte 1.
        int shift = 8 - bits - (x * bits) % 8;
        uint32_t index = (row[x * bits / 8] >> shift) & ((1u << bits) - 1);
        // An index past a shortened colour table stays black.
        if (index < colours) rgb = U32(d, paletteAt + index * 4) & 0xFFFFFF;
      } else if (bits == 24) {
        rgb = static_cast<uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
      } else {
        uint32_t v = static_cast<uint32_t>(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16) |
                     static_cast<uint32_t>(row[4 * x + 3]) << 24;
        rgb = v & 0xFFFFFF;
        alpha = v >> 24;
      }
      // A set mask bit makes the pixel transparent, except at 32 bits, where the picture's own
      // alpha decides.
      bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      if (transparent && bits != 32) alpha = 0;
      out->argb[static_cast<size_t>(y) * width + x] = alpha << 24 | rgb;
    }
  }
  return true;
}

}  // namespace

namespace orv::platform {
bool DecodeIconFile(const std::vector<uint8_t>& data, CursorImage* image) { return Decode(data, image); }
}  // namespace orv::platform

HCURSOR LoadCursorFromFile(LPCSTR path) {
  if (!path) return nullptr;
  std::string mapped = orv::platform::MapPath(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(mapped, ec)) return nullptr;  // never a device or a FIFO
  std::ifstream in(mapped, std::ios::binary);
  if (!in) return nullptr;
  std::vector<uint8_t> data;
  char buffer[4096];
  // The last, short read fails but still delivers bytes, so gcount is tested as well.
  while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
    data.insert(data.end(), buffer, buffer + in.gcount());
    if (data.size() > kMaxCursorFile) return nullptr;
  }
  orv::platform::CursorImage image;
  if (!Decode(data, &image)) return nullptr;
  image.file = path;
  return orv::platform::AddCursor(std::move(image));
}
