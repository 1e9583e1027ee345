// The program-wide font cache of rich texts: one item per distinct LOGFONT,
// with the metrics measured when it was made and a handle made on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "text/rich_text.h"

class KZRichText::FontItem {
 public:
  explicit FontItem(const LOGFONT& log) : logFont(log) {}
  ~FontItem();
  FontItem(const FontItem&) = delete;
  FontItem& operator=(const FontItem&) = delete;

  // The handle, made on first use in the character set the probe chose.
  HFONT GetFont();
  const LOGFONT& GetLogFont() const { return logFont; }
  const TEXTMETRIC& GetMetrics() const { return metrics; }

  // The character set a face is made in: symbol or the publication's when
  // a TrueType font of the face has it (the last such entry wins), else 1.
  struct EnumeratedFont {
    int32_t characterSet;
    bool trueType;
  };
  static int32_t ChooseCharacterSet(const std::vector<EnumeratedFont>& fonts, int32_t publicationSet);

 private:
  friend class KZRichText::FontList;
  LOGFONT logFont;
  TEXTMETRIC metrics{};
  HFONT font = nullptr;
};

class KZRichText::FontList {
 public:
  FontList() = default;
  ~FontList() = default;
  FontList(const FontList&) = delete;
  FontList& operator=(const FontList&) = delete;

  // The item whose LOGFONT (face zero-padded) is identical, else a new one
  // measured on context (a screen-compatible one when null).
  FontItem* FindOrCreate(const LOGFONT& log, ORVDrawContext* context);
  int32_t GetCount() const { return int32_t(items.size()); }

 private:
  std::vector<std::unique_ptr<FontItem>> items;  // newest first
};
