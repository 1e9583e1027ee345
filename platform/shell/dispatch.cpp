/*
 * Makes and frees the length-prefixed strings of Automation, empties variants, and turns code-page
 * or UTF-8 bytes into UTF-16. NewString is the one place that allocates a string; the pointer it
 * gives out lies 4 bytes inside the malloc block, behind the byte count. SysFreeString and
 * SysStringLen step back by those 4 bytes, so they may be given only null or a string made here,
 * not a pointer to other characters.
 */
#include "platform/shell/dispatch.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/backend/code_page.h"

namespace {

// The allocation holds the byte count, the characters and the NUL.
BSTR NewString(const OLECHAR* text, size_t length) {
  // Keeps the whole block below 2 GB, so neither the size sum nor the 32-bit byte count can
  // overflow; the last -1 leaves room for the NUL.
  if (length > (0x7FFFFFFFu - sizeof(uint32_t)) / sizeof(OLECHAR) - 1) return nullptr;
  // For "abc" this is 4 + 4 * 2 = 12 bytes, and the stored count is 6, without the NUL.
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  const uint32_t bytes = static_cast<uint32_t>(length * sizeof(OLECHAR));
  std::memcpy(block, &bytes, sizeof(bytes));
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
  // A null text with a length is allowed: the characters start as zeros for the caller to fill in.
  if (text && length) std::memcpy(chars, text, length * sizeof(OLECHAR));
  else if (length) std::memset(chars, 0, length * sizeof(OLECHAR));
  chars[length] = 0;
  return chars;
}

// UTF-8 into UTF-16; a malformed byte becomes U+FFFD.
std::u16string Utf16FromUtf8(const std::string& in) {
  std::u16string out;
  for (size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    // A byte that fits none of the lead patterns, such as a stray 0x80, keeps these two values:
    // one U+FFFD and one byte consumed.
    uint32_t c = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
    }
    if (n > 1) {
      // A sequence cut off by the end of the input gives U+FFFD for its lead byte alone; the bytes
      // after it are looked at again on their own.
      if (i + n > in.size()) {
        n = 1;
      } else {
        // The mask keeps the payload bits of the lead byte, 0x0F for n = 3. E2 82 AC starts as 2,
        // becomes 0x82 and ends as 0x20AC.
        c = b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
          const auto t = static_cast<unsigned char>(in[i + k]);
          if ((t & 0xC0) != 0x80) {
            c = 0xFFFD;
            // Only the lead byte is given up, because the byte that broke the sequence may be a
            // good character: C3 41 yields U+FFFD and then "A".
            n = 1;
            break;
          }
          c = (c << 6) | (t & 0x3F);
        }
      }
    }
    i += n;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // Beyond 16 bits a character takes a surrogate pair: U+1F600 leaves 0xF600, whose upper ten
      // bits give D83D and lower ten DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return out;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  size_t length = 0;
  while (text[length]) ++length;
  return NewString(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return NewString(text, length); }

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof(bytes));
  // The length comes from the stored count and not from a search for a NUL, so NULs inside the
  // string are counted as characters.
  return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG* variant) {
  if (!variant) return;
  std::memset(variant, 0, sizeof(*variant));
  variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* variant) {
  if (!variant) return E_INVALIDARG;
  switch (variant->vt) {
    case VT_BSTR: SysFreeString(variant->bstrVal); break;
    case VT_DISPATCH:
      if (variant->pdispVal) variant->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (variant->punkVal) variant->punkVal->Release();
      break;
    default: break;
  }
  // Emptying the variant after the release makes a second VariantClear harmless, as it then finds
  // VT_EMPTY and has nothing to free.
  VariantInit(variant);
  return S_OK;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCCH text, int length, LPWSTR out, int outSize) {
  if (!text || length < -1 || outSize < 0 || (outSize > 0 && !out)) return 0;
  if (codePage != CP_ACP && codePage != CP_UTF8) return 0;
  // A length of -1 takes the NUL along, so "abc" converts to 4 units. With an explicit length the
  // output gets no NUL unless the input range holds one.
  std::string bytes = length == -1 ? std::string(text, std::strlen(text) + 1) : std::string(text, size_t(length));
  std::u16string wide = codePage == CP_ACP ? orv::platform::Utf16FromCodePage(bytes) : Utf16FromUtf8(bytes);
  if (wide.size() > 0x7FFFFFFF) return 0;
  const int needed = static_cast<int>(wide.size());
  if (outSize == 0) return needed;
  if (needed > outSize) return 0;
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  return needed;
}
