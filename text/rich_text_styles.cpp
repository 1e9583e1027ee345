// Styles of a rich text: interning, tag effects, and the fonts that styles
// resolve to.
#include <algorithm>
#include <cstring>

#include "graphics/draw_context.h"
#include "platform/kernel/mul_div.h"
#include "text/rich_text.h"

using TextStyle = KZRichText::TextStyle;

namespace {

// Pixel heights a font may take: larger ones would make glyph bitmaps of
// any size a publication names.
constexpr int32_t kMaxFontPixels = 2048;
constexpr int32_t kDefaultSize = 12;

}  // namespace

TextStyle* KZRichText::FindStyle(const TextStyle& style) const {
  for (auto& s : namedStyles)
    if (s->IsEqual(style)) return s.get();
  for (auto& s : derivedStyles)
    if (s->IsEqual(style)) return s.get();
  return nullptr;
}

TextStyle* KZRichText::AddDerivedStyle(const TextStyle& style) {
  auto made = std::make_unique<TextStyle>();
  made->Assign(style);
  if (made->GetParent()) {
    // What the chain defines below its named root; the rest is inherited.
    uint32_t mask = 0;
    const TextStyle* s = &style;
    for (int32_t i = 0; s->GetParent() && i < kMaxStyleChain; ++i, s = s->GetParent()) mask |= s->GetDefined();
    made->SetDefined(mask & ~TextStyle::kExclusiveTags);
  } else {
    // Nothing to inherit from: the copy keeps all that it resolved.
    made->SetDefined(made->GetDefined() & ~TextStyle::kExclusiveTags);
  }
  derivedStyles.insert(derivedStyles.begin(), std::move(made));
  return derivedStyles.front().get();
}

void KZRichText::AddTagEffect(int32_t tag, const TextStyle& style) {
  auto old = std::find_if(tagEffects.begin(), tagEffects.end(), [&](auto& e) { return e->tag == tag; });
  if (old != tagEffects.end()) tagEffects.erase(old);
  tagEffects.insert(tagEffects.begin(), std::make_unique<TagEffectStyle>(tag, style));
  ApplyTagEffects();
}

void KZRichText::RemoveTagEffect(int32_t tag) {
  auto old = std::find_if(tagEffects.begin(), tagEffects.end(), [&](auto& e) { return e->tag == tag; });
  if (old == tagEffects.end()) return;
  tagEffects.erase(old);
  ApplyTagEffects();
}

void KZRichText::CollectTags(TagSet* tags) const {
  for (Run* r = runs; r; r = r->next) {
    TagSet mine;
    if (r->style && r->style->GetTags(&mine)) tags->Union(mine);
  }
}

void KZRichText::ApplyTagEffects() {
  if (!layoutValid) {
    Layout();  // ends with this step
    return;
  }
  // Fresh lines without effects are already measured in their own styles.
  if (tagEffects.empty() && !tagEffectsShown) return;
  tagEffectsShown = !tagEffects.empty();
  AcquireMeasuringDC();
  for (Line* line = lines; line; line = line->next) {
    for (Run* r = line->runs; r; r = r->next) {
      TagSet own;
      if (!r->style || !r->style->GetTags(&own) || own.GetCount() == 0) continue;
      const TextStyle* effective = r->style;
      // Oldest matching effect on top, as the list holds the newest first.
      for (auto& e : tagEffects) {
        if (!own.Contains(e->tag)) continue;
        e->style.SetParent(effective);
        effective = &e->style;
      }
      int32_t oldWidth = r->width, oldHeight = r->height;
      r->font = FontForStyle(*effective);
      MeasureRun(r, 30000);
      r->x -= (r->width - oldWidth) / 2;
      r->y -= (r->height - oldHeight) / 2;
    }
  }
  ReleaseMeasuringDC();
}

KZRichText::FontItem* KZRichText::FontForStyle(const TextStyle& style) {
  bool bold = false, italic = false, underline = false, sub = false, super = false;
  style.GetBold(&bold);
  style.GetItalic(&italic);
  style.GetUnderline(&underline);
  style.GetSubscript(&sub);
  style.GetSuperscript(&super);
  KZString face;
  style.GetFace(&face);
  int32_t size = kDefaultSize;
  style.GetSize(&size);
  // A size of 0 or less would ask the platform for its default font.
  if (size <= 0) size = kDefaultSize;
  // In 64 bits: a stored size may be anything.
  if (sub || super) size = int32_t(int64_t{size} * 6 / 10);
  int32_t pixels = MulDiv(size, verticalResolution, 72);
  // The size is positive: -1 says the pixels did not fit in 32 bits.
  if (pixels == -1 && verticalResolution > 0) pixels = kMaxFontPixels;
  if (pixels < 1) pixels = 1;
  if (pixels > kMaxFontPixels) pixels = kMaxFontPixels;
  LOGFONT log{};
  log.lfHeight = -pixels;
  log.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  log.lfItalic = italic ? 1 : 0;
  log.lfUnderline = underline ? 1 : 0;
  log.lfCharSet = face == "Marlett" ? DEFAULT_CHARSET : ANSI_CHARSET;
  log.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // The face field holds 31 bytes and a terminator.
  std::strncpy(log.lfFaceName, face.CStrOrEmpty(), LF_FACESIZE - 1);
  FontList& list = GetFontList();
  int32_t known = list.GetCount();
  FontItem* item = list.FindOrCreate(log, measuringContext);
  // Making a font measures it on the context, in place of what was there.
  if (list.GetCount() != known) measuringFont = nullptr;
  return item;
}

void KZRichText::ChooseFonts(Run* run, int32_t all) {
  // Runs share a few interned styles: the last ones looked up are kept.
  constexpr int kRecent = 8;
  const TextStyle* styles[kRecent] = {};
  FontItem* fonts[kRecent] = {};
  int next = 0;
  for (Run* r = run; r; r = all ? r->next : nullptr) {
    if (!r->font && r->style) {
      int i = 0;
      while (i < kRecent && styles[i] != r->style) ++i;
      if (i < kRecent) {
        r->font = fonts[i];
      } else {
        r->font = FontForStyle(*r->style);
        styles[next] = r->style;
        fonts[next] = r->font;
        next = (next + 1) % kRecent;
      }
    }
    if (!all) break;
  }
}
