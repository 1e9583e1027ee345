/*
 * Makes test pictures and stores them either as a packed DIB or as an internal image of chunks and
 * frames. Pixel values pass through PackPixels, directly for raw rectangles or inside runs for
 * compressed ones; the resulting sub-chunks are gathered into frames, which EncodeInternalImage
 * lays out behind a header and an offset index. The last two functions put resource objects that
 * refer to pictures into document folders.
 */
#include "tools/picture_records.h"

#include <algorithm>
#include <stdexcept>

#include "tools/resource_records.h"

namespace orv::writer {

Picture SolidPicture(int32_t width, int32_t height, uint32_t value, uint16_t bits, std::vector<uint32_t> palette) {
  Picture p{width, height, bits, std::move(palette), {}};
  // A negative size counts as 0 for the pixels, so the product cannot become huge, but the picture
  // keeps the width and height as given.
  p.pixels.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), value);
  return p;
}

namespace {

void PutU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void PutTag(Bytes& b, std::string_view tag) {
  // A tag of another length would shift every length and chunk after it.
  if (tag.size() != 4) throw std::invalid_argument("chunk tags have four characters");
  b.insert(b.end(), tag.begin(), tag.end());
}

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// Colour-table entries of a palette: blue, green, red, 0.
void PutColourTable(Bytes& b, const std::vector<uint32_t>& palette, size_t entries) {
  for (size_t i = 0; i < entries; ++i) {
    // Entries beyond the palette's end are written as black, so a short palette still fills the
    // table.
    uint32_t c = i < palette.size() ? palette[i] : 0;
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
    b.push_back(uint8_t(c >> 16));
    b.push_back(0);
  }
}

void PutInfoHeader(Bytes& b, int32_t width, int32_t height, uint16_t bits, uint32_t imageBytes, uint32_t coloursUsed) {
  PutU32(b, 40);
  PutU32(b, uint32_t(width));
  // The cast keeps the bit pattern, so a negative height, which marks a top-down image, reaches
  // the header intact.
  PutU32(b, uint32_t(height));
  PutU16(b, 1);
  PutU16(b, bits);
  PutU32(b, 0);  // BI_RGB
  PutU32(b, imageBytes);
  PutU32(b, 2835);
  PutU32(b, 2835);
  PutU32(b, coloursUsed);
  PutU32(b, 0);
}

std::vector<uint32_t> RowOf(const Picture& p, int32_t y, int32_t left, int32_t right) {
  std::vector<uint32_t> row;
  for (int32_t x = left; x < right; ++x) row.push_back(p.At(x, y));
  return row;
}

// The smallest index width that can tell the values apart, at least one bit: 2 values need 1 bit,
// 3 need 2, 5 need 3 and 255 need 8.
uint32_t IndexBits(size_t values) {
  uint32_t b = 1;
  while ((size_t(1) << b) < values) ++b;
  return b;
}

void PutRect(Bytes& b, const ImageRect& r) {
  PutU16(b, uint16_t(r.left));
  PutU16(b, uint16_t(r.top));
  PutU16(b, uint16_t(r.right));
  PutU16(b, uint16_t(r.bottom));
}

void CheckRunLength(size_t n) {
  // The run's count is a 16-bit word; a longer run would have its count wrap and no longer match
  // its pixels.
  if (n > 0xFFFF) throw std::length_error("a run holds at most 65535 pixels");
}

}  // namespace

Bytes PackPixels(const std::vector<uint32_t>& values, uint16_t bits) {
  Bytes out;
  if (bits < 8) {
    out.assign((values.size() * bits + 7) / 8, 0);
    for (size_t i = 0; i < values.size(); ++i) {
      size_t bit = i * bits;
      // The first pixel goes into the highest bits. At 4 bits, values 0xA and 0x5 are shifted by 4
      // and 0 and share the byte 0xA5. Depths of 1, 2 and 4 divide a byte evenly, so no value
      // straddles two bytes.
      out[bit / 8] |= uint8_t((values[i] & ((1u << bits) - 1)) << (8 - bits - bit % 8));
    }
    return out;
  }
  for (uint32_t v : values) {
    switch (bits) {
      case 8: out.push_back(uint8_t(v)); break;
      case 16: PutU16(out, uint16_t(v)); break;
      case 24:
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v >> 16));
        break;
      case 32: PutU32(out, v & 0xFFFFFF); break;
      default: throw std::invalid_argument("unsupported bit count");
    }
  }
  return out;
}

Bytes PackedDib(const Picture& p) {
  size_t rowBytes = (size_t(p.width) * p.bits + 7) / 8;
  // DIB rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and a
  // stride of 16.
  size_t stride = (rowBytes + 3) / 4 * 4;
  // The header below gives 0 colours used, which in a DIB means the full table, so all 2^bits
  // entries are written however short the palette is.
  size_t entries = p.bits <= 8 ? size_t(1) << p.bits : 0;
  Bytes b;
  PutInfoHeader(b, p.width, p.height, p.bits, uint32_t(stride * size_t(p.height)), 0);
  PutColourTable(b, p.palette, entries);
  // A positive height means bottom-up storage, so the last row is written first.
  for (int32_t y = p.height - 1; y >= 0; --y) {
    Bytes row = PackPixels(RowOf(p, y, 0, p.width), p.bits);
    row.resize(stride, 0);
    Append(b, row);
  }
  return b;
}

Bytes LiteralRun(const std::vector<uint32_t>& pixels, uint16_t bits) {
  CheckRunLength(pixels.size());
  Bytes b;
  PutU16(b, uint16_t(pixels.size()));
  b.push_back(0);
  Append(b, PackPixels(pixels, bits));
  return b;
}

Bytes RepeatRun(uint16_t count, uint32_t value, uint16_t bits) {
  Bytes b;
  PutU16(b, count);
  b.push_back(1);
  Append(b, PackPixels({value}, bits));
  return b;
}

Bytes PaletteRun(const std::vector<uint32_t>& values, const std::vector<uint8_t>& indices, uint16_t bits) {
  // The byte after the count holds the number of values and also tells the run's kind. 0 and 1
  // already mean literal and repeat, and 255 is the most a byte can hold.
  if (values.size() < 2 || values.size() > 255) throw std::invalid_argument("a palette run has 2 to 255 values");
  CheckRunLength(indices.size());
  Bytes b;
  PutU16(b, uint16_t(indices.size()));
  b.push_back(uint8_t(values.size()));
  Append(b, PackPixels(values, bits));
  uint32_t width = IndexBits(values.size());
  Bytes packed((indices.size() * width + 7) / 8, 0);
  for (size_t i = 0; i < indices.size(); ++i) {
    for (uint32_t k = 0; k < width; ++k) {
      // Index bits are stored highest first and packed without gaps. With three values the width
      // is 2, so indices 2 and 1 become 10 01 and fill the byte as 0x90.
      if (!((indices[i] >> (width - 1 - k)) & 1)) continue;
      size_t bit = i * width + k;
      packed[bit / 8] |= uint8_t(0x80 >> (bit % 8));
    }
  }
  Append(b, packed);
  return b;
}

Bytes Literal24Run(const std::vector<uint32_t>& pixels, uint8_t kind) {
  if (kind == 1) throw std::invalid_argument("kind 1 is the repeat run");
  CheckRunLength(pixels.size());
  Bytes b;
  PutU16(b, uint16_t(pixels.size()));
  b.push_back(kind);
  Append(b, PackPixels(pixels, 24));
  return b;
}

// Cuts the pixels greedily into repeat runs and the stretches between them. Each stretch becomes a
// literal or a palette run, whichever is smaller; at 24 bits the palette form is not used.
Bytes EncodeRuns(const std::vector<uint32_t>& pixels, uint16_t bits) {
  const size_t valueBytes = bits / 8;
  const size_t minRepeat = bits == 24 ? 2 : 3;
  auto repeatAt = [&](size_t k) {
    // Too few pixels left for a repeat also keeps the comparison below inside the list; such a
    // tail goes into a stretch.
    if (k + minRepeat > pixels.size()) return false;
    for (size_t j = 1; j < minRepeat; ++j)
      if (pixels[k + j] != pixels[k]) return false;
    return true;
  };
  Bytes out;
  size_t i = 0;
  while (i < pixels.size()) {
    if (repeatAt(i)) {
      // Equal pixels beyond the count word's limit continue in another run: 70000 of them become
      // runs of 65535 and 4465.
      size_t j = i;
      while (j < pixels.size() && pixels[j] == pixels[i] && j - i < 0xFFFF) ++j;
      Append(out, RepeatRun(uint16_t(j - i), pixels[i], bits));
      i = j;
      continue;
    }
    // No repeat starts at i here, so k moves on by at least one pixel and the outer loop makes
    // progress.
    size_t k = i;
    while (k < pixels.size() && k - i < 0xFFFF && !repeatAt(k)) ++k;
    std::vector<uint32_t> stretch(pixels.begin() + long(i), pixels.begin() + long(k));
    i = k;
    if (bits == 24) {
      Append(out, Literal24Run(stretch));
      continue;
    }
    std::vector<uint32_t> values;
    for (uint32_t v : stretch)
      if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
    size_t literalBytes = stretch.size() * valueBytes;
    // Both forms have a three-byte head, so it is left out of the comparison. At 8 bits, 16 pixels
    // alternating between two values cost 16 bytes as literals but 2 + 2 = 4 with a palette. Below
    // 8 bits valueBytes is 0, which makes the test choose the literal form.
    size_t paletteBytes = values.size() * valueBytes + (stretch.size() * IndexBits(values.size()) + 7) / 8;
    if (values.size() < 2 || values.size() > 255 || paletteBytes >= literalBytes) {
      Append(out, LiteralRun(stretch, bits));
      continue;
    }
    std::vector<uint8_t> indices;
    for (uint32_t v : stretch)
      indices.push_back(uint8_t(std::find(values.begin(), values.end(), v) - values.begin()));
    Append(out, PaletteRun(values, indices, bits));
  }
  return out;
}

SubChunk RawRect(const Picture& p, const ImageRect& r) {
  SubChunk c{"BMP ", {}};
  PutRect(c.data, r);
  // Each row is packed separately, so at depths below 8 bits it starts on a whole byte; rows are
  // not padded to four bytes as in a DIB.
  for (int32_t y = r.top; y < r.bottom; ++y) Append(c.data, PackPixels(RowOf(p, y, r.left, r.right), p.bits));
  return c;
}

SubChunk RunRect(const ImageRect& r, const Bytes& runs) {
  SubChunk c{"BMPC", {}};
  PutRect(c.data, r);
  Append(c.data, runs);
  return c;
}

SubChunk RunRect(const Picture& p, const ImageRect& r) {
  // All rows form one pixel sequence before encoding, so a run may continue from the end of one
  // row into the next.
  std::vector<uint32_t> pixels;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::vector<uint32_t> row = RowOf(p, y, r.left, r.right);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  return RunRect(r, EncodeRuns(pixels, p.bits));
}

Bytes EncodeInternalImage(const InternalImage& image, const InternalImageFaults& faults,
                          InternalImageLayout* layout) {
  size_t entries = image.palette.size();
  uint32_t coloursUsed = uint32_t(entries);
  // Without a palette, an indexed image gets a full table of zero entries while its header still
  // says 0 colours used. A given palette is written at its own length, which the header then
  // states.
  if (entries == 0 && image.bits <= 8) entries = size_t(1) << image.bits;

  Bytes header;  // the "HDR " data
  PutU32(header, faults.frameCount.value_or(uint32_t(image.frames.size())));
  PutU32(header, image.microsecondsPerFrame);
  PutInfoHeader(header, image.width, image.height, image.bits, 0, coloursUsed);
  PutColourTable(header, image.palette, entries);

  Bytes frames;
  std::vector<uint32_t> index;
  for (const Frame& f : image.frames) {
    // Offsets count from the first frame's tag, not from the start of the file. One frame with a
    // single empty sub-chunk takes 32 bytes, so the index becomes 0, 32; the closing entry marks
    // where the last frame ends.
    index.push_back(uint32_t(frames.size()));
    Bytes body;
    PutTag(body, "FHDR");
    PutU32(body, 8);
    PutU32(body, uint32_t(f.chunks.size()));
    PutU32(body, f.time);
    for (const SubChunk& c : f.chunks) {
      PutTag(body, c.tag);
      PutU32(body, uint32_t(c.data.size()));
      Append(body, c.data);
    }
    PutTag(frames, "FRAM");
    PutU32(frames, uint32_t(body.size()));
    Append(frames, body);
  }
  index.push_back(uint32_t(frames.size()));
  // Replaces only the stored offsets; the frames themselves stay where they are.
  if (faults.index) index = *faults.index;

  Bytes indexData;
  for (uint32_t e : index) PutU32(indexData, e);

  Bytes s;
  PutTag(s, "ORVI");
  PutU32(s, 0);  // patched below
  PutTag(s, "HDR ");
  PutU32(s, faults.headerLength.value_or(uint32_t(header.size())));
  Append(s, header);
  PutTag(s, "INDX");
  PutU32(s, faults.indexLength.value_or(uint32_t(indexData.size())));
  size_t indexOffset = s.size();
  Append(s, indexData);
  size_t framesBase = s.size();
  Append(s, frames);
  // The length leaves out the tag and the length word itself, and can be filled in only now that
  // everything has been appended.
  uint32_t size = uint32_t(s.size() - 8);
  for (int i = 0; i < 4; ++i) s[4 + size_t(i)] = uint8_t(size >> (8 * i));

  if (layout) {
    layout->headerLength = header.size();
    layout->indexOffset = indexOffset;
    layout->framesBase = framesBase;
    layout->frameOffsets.clear();
    // The closing entry is no frame and is skipped. A replaced index is followed as given, with
    // the top bit masked off, so the layout reports the offsets stored in the file; the i + 1 form
    // also copes with an empty index.
    for (size_t i = 0; i + 1 < index.size() && i < image.frames.size(); ++i)
      layout->frameOffsets.push_back(framesBase + (index[i] & 0x7FFFFFFF));
  }
  return s;
}

InternalImage SingleFrameImage(const Picture& p, bool compressed, bool topDown) {
  InternalImage image;
  image.width = p.width;
  // Only the sign of the header's height changes; the rectangle and the order of its rows stay the
  // same.
  image.height = topDown ? -p.height : p.height;
  image.bits = p.bits;
  image.palette = p.palette;
  ImageRect whole{0, 0, int16_t(p.width), int16_t(p.height)};
  image.frames.push_back(Frame{0, {compressed ? RunRect(p, whole) : RawRect(p, whole)}});
  return image;
}

Folder& AddExternalResourceObject(Folder& owner, int32_t number, std::string_view fileName, int16_t locationKind,
                                  uint8_t resourceType, std::optional<uint32_t> preloadKey) {
  Folder& object = owner.Object(4, 0, number);
  // Without a key the object gets no data entry at all, which differs from storing a key of 0.
  if (preloadKey) object.Data(Record().U32(*preloadKey));
  AddExternalResource(object, fileName, locationKind, resourceType);
  return object;
}

Folder& AddInternalResourceObject(Folder& owner, int32_t number, uint32_t slot, uint8_t resourceType) {
  // Type 1 marks the internal kind, against 0 for external; AddPictureFrame builds its image code
  // from the same (4,1,number).
  Folder& object = owner.Object(4, 1, number);
  Record r;
  object.Data(InternalResource(r, slot, resourceType));
  return object;
}

}  // namespace orv::writer
