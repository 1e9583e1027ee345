/*
 * Turns the bytes of an uncompressed BMP file into a uniform 40-byte header, a colour table of
 * four-byte entries and a block of pixel rows. ReadBackgroundPicture loads the whole file and
 * passes it to ParseBackgroundPicture, which can also be called on bytes already in memory. The
 * parser finishes its checks before it fills the result, so a refused file leaves the caller's
 * picture unchanged.
 */
#include "install/background_picture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "library/byte_reader.h"
#include "platform/gdi/dib_geometry.h"

namespace orv::install {

namespace {

// Writes the low byte first whatever the host's byte order: 40 becomes 28 00 00 00 in hex.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// At this limit and 32 bits a pixel, the rows take 16384 * 4 * 16384 = 2^30 bytes, so the size
// arithmetic below stays well within range.
constexpr int kMaxSide = 16384;

}  // namespace

bool ParseBackgroundPicture(const std::vector<uint8_t>& f, ORVBackgroundPicture* pic) {
  // 14 bytes of file header plus 12 of the smallest picture header; this also keeps the later
  // f.size() - 14 from wrapping.
  if (f.size() < 14 + 12 || f[0] != 'B' || f[1] != 'M') return false;
  KZByteReader reader(f.data(), f.size());
  reader.Seek(10);
  uint32_t offBits = reader.U32();
  uint32_t headerSize = reader.U32();
  if (headerSize != 12 && headerSize < 40) return false;
  if (headerSize > f.size() - 14) return false;
  // 64 bits, so that negating the lowest 32-bit height cannot overflow.
  int64_t width, height;
  int bits, planes;
  uint32_t compression = 0, clrUsed = 0;
  if (headerSize == 12) {
    width = reader.U16();
    height = reader.I16();
    planes = reader.U16();
    bits = reader.U16();
  } else {
    width = reader.I32();
    height = reader.I32();
    planes = reader.U16();
    bits = reader.U16();
    compression = reader.U32();
    reader.Skip(12);
    clrUsed = reader.U32();
  }
  // The header lies inside the file (checked above), so nothing ran short.
  if (reader.Overrun()) return false;
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  int64_t absHeight = height < 0 ? -height : height;
  if (width <= 0 || width > kMaxSide || absHeight == 0 || absHeight > kMaxSide) return false;
  // A count of zero means the full table for the depth: 16 colours at 4 bits, none above 8 bits.
  uint32_t colours = clrUsed ? clrUsed : bits <= 8 ? (1u << bits) : 0;
  if (bits <= 8 && colours > (1u << bits)) return false;
  if (colours > 256) return false;
  size_t entry = headerSize == 12 ? 3 : 4;
  size_t tableAt = 14 + headerSize;
  if (colours * entry > f.size() - tableAt) return false;
  size_t stride = static_cast<size_t>(orv::gdi::DibRowBytes(width, bits));
  size_t pixelBytes = stride * static_cast<size_t>(absHeight);
  // Where the pixels start if they directly follow the table: 14 + 40 + 256 * 4 = 1078 for a full
  // 8-bit picture with a 40-byte header.
  size_t pixelsAt = tableAt + colours * entry;
  // The file header's offset wins when it points at a plausible place.
  if (offBits >= pixelsAt && offBits <= f.size() && f.size() - offBits >= pixelBytes) pixelsAt = offBits;
  if (pixelsAt > f.size() || f.size() - pixelsAt < pixelBytes) return false;

  pic->width = static_cast<int>(width);
  pic->height = static_cast<int>(height);
  pic->bitCount = bits;
  pic->colourCount = static_cast<int>(colours);
  // Zero filling also sets the fields not written below, among them the compression, and the
  // fourth byte of each colour.
  pic->info.assign(40 + colours * 4, 0);
  uint8_t* out = pic->info.data();
  Put32(out, 40);
  Put32(out + 4, static_cast<uint32_t>(width));
  Put32(out + 8, static_cast<uint32_t>(static_cast<int32_t>(height)));
  Put16(out + 12, 1);
  Put16(out + 14, static_cast<uint16_t>(bits));
  Put32(out + 32, colours);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* c = &f[tableAt + i * entry];
    uint8_t* q = out + 40 + i * 4;
    q[0] = c[0];  // blue
    q[1] = c[1];  // green
    q[2] = c[2];  // red
  }
  pic->pixels.assign(f.begin() + static_cast<long>(pixelsAt), f.begin() + static_cast<long>(pixelsAt + pixelBytes));
  return true;
}

bool ReadBackgroundPicture(const std::string& path, ORVBackgroundPicture* picture) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // The limit of 256 MiB is tested before memory is reserved for the file.
  if (size < 0 || size > (256 << 20)) return false;
  in.seekg(0);
  std::vector<uint8_t> file(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(file.data()), size)) return false;
  return ParseBackgroundPicture(file, picture);
}

}  // namespace orv::install
