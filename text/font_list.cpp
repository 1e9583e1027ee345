// The font cache: items keyed by their whole LOGFONT, measured once, and
// their handles made lazily in the character set the installed fonts offer.
#include "text/font_list.h"

#include <cstring>

#include "graphics/draw_context.h"
#include "platform/user/user.h"
#include "runtime/publication.h"

using FontItem = KZRichText::FontItem;
using FontList = KZRichText::FontList;

namespace {

int CALLBACK CollectFont(const LOGFONT* log, const TEXTMETRIC*, DWORD type, LPARAM param) {
  auto* fonts = reinterpret_cast<std::vector<FontItem::EnumeratedFont>*>(param);
  fonts->push_back(FontItem::EnumeratedFont{log->lfCharSet, (type & TRUETYPE_FONTTYPE) != 0});
  return 1;
}

}  // namespace

FontItem::~FontItem() {
  if (font) DeleteObject(font);
}

int32_t FontItem::ChooseCharacterSet(const std::vector<EnumeratedFont>& fonts, int32_t publicationSet) {
  int32_t set = DEFAULT_CHARSET;
  for (const EnumeratedFont& f : fonts) {
    if (!f.trueType) continue;
    if (f.characterSet == SYMBOL_CHARSET) set = SYMBOL_CHARSET;
    if (f.characterSet == publicationSet) set = publicationSet;
  }
  return set;
}

HFONT FontItem::GetFont() {
  if (font) return font;
  std::vector<EnumeratedFont> fonts;
  LOGFONT probe{};
  probe.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(probe.lfFaceName, logFont.lfFaceName, LF_FACESIZE);
  HDC screen = GetDC(nullptr);
  if (screen) {
    EnumFontFamiliesEx(screen, &probe, CollectFont, reinterpret_cast<LPARAM>(&fonts), 0);
    ReleaseDC(nullptr, screen);
  }
  LOGFONT made = logFont;
  made.lfCharSet = BYTE(ChooseCharacterSet(fonts, orv::text::GetPublicationCharacterSet()));
  font = CreateFontIndirect(&made);
  return font;
}

FontItem* FontList::FindOrCreate(const LOGFONT& log, ORVDrawContext* context) {
  LOGFONT key = log;
  // Zero after the terminator, so two descriptions of one font are equal
  // byte for byte; a face of 32 bytes or more is cut to 31.
  key.lfFaceName[LF_FACESIZE - 1] = 0;
  size_t n = strnlen(key.lfFaceName, LF_FACESIZE);
  std::memset(key.lfFaceName + n, 0, LF_FACESIZE - n);
  for (auto& item : items)
    if (std::memcmp(&item->logFont, &key, sizeof key) == 0) return item.get();
  auto item = std::make_unique<FontItem>(key);
  HFONT made = CreateFontIndirect(&key);
  if (context) {
    context->SelectFont(made);
    context->QueryTextMetrics(&item->metrics);
    context->ReleaseFont();
  } else {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, made);
    GetTextMetrics(dc, &item->metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (made) DeleteObject(made);
  items.insert(items.begin(), std::move(item));
  return items.front().get();
}

KZRichText::FontList& KZRichText::GetFontList() {
  // Made on first use, after the layer's handle tables, so it goes before them.
  static FontList list;
  return list;
}
