/*
 * Converts between the one-byte code page and Unicode. Bytes below 0x80 and from 0xA0 up equal
 * their code points, so only the 32 between go through kHigh, read forwards for decoding and
 * searched for encoding.
 */
#include "platform/backend/code_page.h"

#include <cstdint>

namespace orv::platform {
namespace {

// 0x80..0x9F of the code page; 0 where it has no character.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as no code passed in exceeds U+FFFD: 0x20AC becomes E2 82 AC.
void Append(std::string* out, uint32_t code) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

char ByteOf(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] && kHigh[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string Utf8FromCodePage(const std::string& text) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    uint32_t code = c < 0x80 || c >= 0xA0 ? c : kHigh[c - 0x80];
    Append(&out, code ? code : 0xFFFD);
  }
  return out;
}

std::u16string Utf16FromCodePage(const std::string& text) {
  std::u16string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    uint32_t code = c < 0x80 || c >= 0xA0 ? c : kHigh[c - 0x80];
    // A zero code normally marks an undefined byte, but byte 0 also maps to 0 and has to stay a
    // NUL.
    out.push_back(static_cast<char16_t>(code || c == 0 ? code : 0xFFFD));
  }
  return out;
}

std::string CodePageFromUtf8(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence needs its last byte inside the text; the added 1 lets a single-byte character at
    // the very end pass.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      ++i;  // a stray or cut-off byte
      continue;
    }
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (next & 0x3F);
    }
    // After a bad sequence only the lead byte is skipped, so C3 41 still yields the 'A'.
    i += ok ? extra + 1 : 1;
    if (ok) out += ByteOf(code);
  }
  return out;
}

}  // namespace orv::platform
