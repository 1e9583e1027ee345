// Text styles: resolution along the parent chain, copying, comparison and
// the style record; tag sets and tab lists.
#include "text/text_style.h"

#include <algorithm>
#include <cstring>

#include "library/byte_reader.h"
#include "orvfile/file_exception.h"

using TagSet = KZRichText::TagSet;
using TabList = KZRichText::TabList;
using TextStyle = KZRichText::TextStyle;

// ---- tag sets and tab lists ----------------------------------------------------

bool TagSet::Contains(int32_t id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A list added item by item ends up reversed: 1, 2, 3 is held as 3, 2, 1. Set comparison ignores
// order, so only callers of GetAt can tell.
void TagSet::Add(int32_t id) { ids.insert(ids.begin(), id); }

void TagSet::RemoveAt(int32_t i) {
  if (i >= 0 && i < GetCount()) ids.erase(ids.begin() + i);
}

void TagSet::Union(const TagSet& other) {
  // Joining {2, 3, 4} into {1, 2} skips 2 and gives 4, 3, 1, 2. Joining a set with itself inserts
  // nothing, so the loop never changes the list it walks.
  for (int32_t id : other.ids)
    if (!Contains(id)) Add(id);
}

// Order does not count. Testing one direction is enough as long as neither set holds an id twice,
// because the counts are already known to match.
bool TagSet::IsEqual(const TagSet& other) const {
  if (GetCount() != other.GetCount()) return false;
  for (int32_t id : ids)
    if (!other.Contains(id)) return false;
  return true;
}

// Either output may be null, but i is not checked here and must be below the count.
void TabList::GetAt(int32_t i, int32_t* kind, int32_t* position) const {
  const Stop& s = stops[size_t(i)];
  if (kind) *kind = s.kind;
  if (position) *position = s.position;
}

// Keeps the stops sorted by position. A second stop at 200 goes in front of the one already there,
// and a position beyond every stop is appended.
void TabList::Add(int32_t kind, int32_t position) {
  auto at = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.position >= position; });
  stops.insert(at, Stop{kind, position});
}

void TabList::RemoveAt(int32_t i) {
  if (i >= 0 && i < GetCount()) stops.erase(stops.begin() + i);
}

// Compares pairwise in list order, so two stops sharing a position must also stand in the same
// order.
bool TabList::IsEqual(const TabList& other) const {
  if (stops.size() != other.stops.size()) return false;
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i].kind != other.stops[i].kind || stops[i].position != other.stops[i].position) return false;
  return true;
}

// ---- construction and resolution -----------------------------------------------

TextStyle::TextStyle(bool complete) : name("<default>"), values(kBackground | kShadow), face("Times New Roman") {
  // Even a style with nothing defined holds usable field values, since the getters fall back to
  // them. That is why transparent and no shadow are preset in the values word.
  defined = complete ? kComplete : 0;
}

// The name is not copied: the new style keeps the constructor's own, and other's name is reachable
// only through the parent that CopyFrom may set.
TextStyle::TextStyle(const TextStyle& other) : TextStyle(false) {
  defined = 0;
  values = 0;
  CopyFrom(other);
}

// The step limit ends the walk even if the parents form a loop.
const TextStyle* TextStyle::Definer(uint32_t bit) const {
  const TextStyle* s = this;
  for (int32_t i = 0; s && i < KZRichText::kMaxStyleChain; ++i, s = s->parent)
    if (s->defined & bit) return s;
  return nullptr;
}

const TextStyle& TextStyle::Root() const {
  const TextStyle* s = this;
  // Counting from 1 makes this visit as many styles as Definer does, because the starting style is
  // already the first.
  for (int32_t i = 1; s->parent && i < KZRichText::kMaxStyleChain; ++i) s = s->parent;
  return *s;
}

const KZString& TextStyle::GetName() const { return Root().name; }

// The attributes may be spread over the chain: a style defining only the face is complete if its
// parents define the rest.
bool TextStyle::IsComplete() const {
  uint32_t all = 0;
  const TextStyle* s = this;
  for (int32_t i = 0; s && i < KZRichText::kMaxStyleChain; ++i, s = s->parent) all |= s->defined;
  return (all & kComplete) == kComplete;
}

bool TextStyle::GetFlag(uint32_t bit, bool* on) const {
  const TextStyle* d = Definer(bit);
  if (on) *on = ((d ? d : this)->values & bit) != 0;
  return d != nullptr;
}

// Switching a flag off also defines it, so a bold parent no longer shows through. Leaving it
// undefined would inherit the bold.
void TextStyle::SetFlag(uint32_t bit, bool on) {
  defined |= bit;
  values = on ? values | bit : values & ~bit;
}

// The output is written even when the answer is false, so a caller that needs a defined value must
// test the result.
#define ORV_STYLE_GETTER(Name, Type, bit, field) \
  bool TextStyle::Name(Type* out) const {        \
    const TextStyle* d = Definer(bit);           \
    if (out) *out = (d ? d : this)->field;       \
    return d != nullptr;                         \
  }
ORV_STYLE_GETTER(GetFace, KZString, kFace, face)
ORV_STYLE_GETTER(GetSize, int32_t, kSize, size)
ORV_STYLE_GETTER(GetColour, COLORREF, kColour, colour)
ORV_STYLE_GETTER(GetAlignment, int32_t, kAlignment, alignment)
ORV_STYLE_GETTER(GetSpacing, int32_t, kSpacing, spacing)
ORV_STYLE_GETTER(GetLeftIndent, int32_t, kLeftIndent, leftIndent)
ORV_STYLE_GETTER(GetRightIndent, int32_t, kRightIndent, rightIndent)
ORV_STYLE_GETTER(GetFirstIndent, int32_t, kFirstIndent, firstIndent)
ORV_STYLE_GETTER(GetTabs, TabList, kTabs, tabs)
#undef ORV_STYLE_GETTER

bool TextStyle::GetBackground(COLORREF* c, bool* transparent) const {
  // Colour and transparency come from the same style. A transparent child therefore reports its
  // own colour and hides the parent's entirely.
  const TextStyle* d = Definer(kBackground);
  const TextStyle* s = d ? d : this;
  if (c) *c = s->background;
  if (transparent) *transparent = (s->values & kBackground) != 0;
  return d != nullptr;
}

bool TextStyle::GetShadow(COLORREF* c, bool* none) const {
  const TextStyle* d = Definer(kShadow);
  const TextStyle* s = d ? d : this;
  if (c) *c = s->shadow;
  if (none) *none = (s->values & kShadow) != 0;
  return d != nullptr;
}

// Tags add up along the chain where other attributes stop at the first definer: {5} over a parent
// with {7} gives both ids.
bool TextStyle::GetTags(TagSet* out) const {
  TagSet all;
  bool any = false;
  const TextStyle* s = this;
  for (int32_t i = 0; s && i < KZRichText::kMaxStyleChain; ++i, s = s->parent) {
    // The exclusive bit works without the tags bit: the style's own set is taken as it is and the
    // parents are not consulted.
    if (s->defined & kExclusiveTags) {
      all.Union(s->tags);
      any = true;
      break;
    }
    if (!(s->defined & kTags)) continue;
    any = true;
    // An empty set stops what the parents add.
    if (s->tags.GetCount() == 0) break;
    all.Union(s->tags);
  }
  // Written last from a local set, so out may be the tag set of a style on the chain being walked.
  if (out) *out = all;
  return any;
}

// ---- setters -------------------------------------------------------------------

void TextStyle::SetPlain() {
  // Defines the five flags as off, which overrides the parents instead of inheriting from them.
  // The bullet is a paragraph attribute and stays as it was.
  defined |= kFlags;
  values &= ~kFlags;
}
// Defining an attribute here hides the parents' value. For tags the sets still join, unless the
// one given is empty, which cuts the parents off.
#define ORV_STYLE_SETTER(Name, Type, bit, field) \
  void TextStyle::Name(Type value) {             \
    field = value;                               \
    defined |= bit;                              \
  }
ORV_STYLE_SETTER(SetFace, const KZString&, kFace, face)
ORV_STYLE_SETTER(SetSize, int32_t, kSize, size)
ORV_STYLE_SETTER(SetColour, COLORREF, kColour, colour)
ORV_STYLE_SETTER(SetTags, const TagSet&, kTags, tags)
ORV_STYLE_SETTER(SetAlignment, int32_t, kAlignment, alignment)
ORV_STYLE_SETTER(SetSpacing, int32_t, kSpacing, spacing)
ORV_STYLE_SETTER(SetLeftIndent, int32_t, kLeftIndent, leftIndent)
ORV_STYLE_SETTER(SetRightIndent, int32_t, kRightIndent, rightIndent)
ORV_STYLE_SETTER(SetFirstIndent, int32_t, kFirstIndent, firstIndent)
ORV_STYLE_SETTER(SetTabs, const TabList&, kTabs, tabs)
#undef ORV_STYLE_SETTER

void TextStyle::SetBackground(COLORREF c, bool transparent) {
  background = c;
  SetFlag(kBackground, transparent);
}
void TextStyle::SetShadow(COLORREF c, bool none) {
  shadow = c;
  SetFlag(kShadow, none);
}
// The bit shares the defined word but lies outside kComplete, so it does not count towards
// completeness and attribute copying does not carry it over.
void TextStyle::SetExclusiveTags(bool on) { defined = on ? defined | kExclusiveTags : defined & ~kExclusiveTags; }

// ---- copying and comparing -----------------------------------------------------

namespace {

// Attribute bits, one per attribute, of each group.
constexpr uint32_t kCharacterBits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400};
// Together the two lists cover kComplete: 0x7FF and 0x3F800 make 0x3FFFF. A new attribute needs
// its bit in one of them, or copying and comparing pass over it.
constexpr uint32_t kParagraphBits[] = {0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000};

}  // namespace

// Copies the value found along other's chain into this style's own field. When nothing there
// defines it, other's own field is still copied but the bit is cleared here.
void TextStyle::CopyAttribute(uint32_t bit, const TextStyle& other) {
  const TextStyle* d = other.Definer(bit);
  const TextStyle& s = d ? *d : other;
  switch (bit) {
    case kFace: face = s.face; break;
    case kSize: size = s.size; break;
    case kColour: colour = s.colour; break;
    case kBackground: background = s.background; break;
    case kShadow: shadow = s.shadow; break;
    case kTags: other.GetTags(&tags); break;
    case kAlignment: alignment = s.alignment; break;
    case kSpacing: spacing = s.spacing; break;
    case kLeftIndent: leftIndent = s.leftIndent; break;
    case kRightIndent: rightIndent = s.rightIndent; break;
    case kFirstIndent: firstIndent = s.firstIndent; break;
    case kTabs: tabs = s.tabs; break;
    default: break;
  }
  // Flags, and the switches of background and shadow, live in the values.
  if (bit & (kFlags | kBackground | kShadow | kBullet)) values = (values & ~bit) | (s.values & bit);
  // Definer looks only for the tags bit and would miss a style that supplies tags through the
  // exclusive bit, so GetTags decides.
  if (bit == kTags)
    defined = other.GetTags(nullptr) ? defined | bit : defined & ~bit;
  else
    defined = d ? defined | bit : defined & ~bit;
}

void TextStyle::CopyCharacterAttributes(const TextStyle& other) {
  for (uint32_t bit : kCharacterBits) CopyAttribute(bit, other);
}

void TextStyle::CopyParagraphAttributes(const TextStyle& other) {
  for (uint32_t bit : kParagraphBits) CopyAttribute(bit, other);
}

// Flattens the chain. With A over B over a named C, a copy of A holds the resolved values itself
// and points straight at C, skipping B. The pointer is not owned, so C must outlive the copy.
void TextStyle::CopyFrom(const TextStyle& other) {
  CopyCharacterAttributes(other);
  CopyParagraphAttributes(other);
  const TextStyle& root = other.Root();
  parent = &root != &other && root.name.Length() > 0 ? &root : nullptr;
}

void TextStyle::Assign(const TextStyle& other) {
  // Without this test, assigning a style to itself would clear its masks before they were read.
  if (&other == this) return;
  defined = 0;
  values = 0;
  CopyFrom(other);
}

bool TextStyle::SameAttribute(uint32_t bit, const TextStyle& other) const {
  const TextStyle* a = Definer(bit);
  const TextStyle* b = other.Definer(bit);
  if (bit == kTags) {
    // Asks GetTags rather than the two definers, so tags from an exclusive style count as defined.
    if (!GetTags(nullptr) || !other.GetTags(nullptr)) return true;
    TagSet mine, theirs;
    GetTags(&mine);
    other.GetTags(&theirs);
    return mine.IsEqual(theirs);
  }
  // Undefined on either side counts as equal.
  if (!a || !b) return true;
  switch (bit) {
    case kFace: return a->face == b->face;
    case kSize: return a->size == b->size;
    case kColour: return a->colour == b->colour;
    case kBackground:
    case kShadow: {
      bool off = (a->values & bit) != 0;
      if (off != ((b->values & bit) != 0)) return false;
      // With both transparent, or both without shadow, the stored colours have no effect and are
      // not compared.
      if (off) return true;
      return bit == kBackground ? a->background == b->background : a->shadow == b->shadow;
    }
    case kAlignment: return a->alignment == b->alignment;
    case kSpacing: return a->spacing == b->spacing;
    case kLeftIndent: return a->leftIndent == b->leftIndent;
    case kRightIndent: return a->rightIndent == b->rightIndent;
    case kFirstIndent: return a->firstIndent == b->firstIndent;
    case kTabs: return a->tabs.IsEqual(b->tabs);
    default: return (a->values & bit) == (b->values & bit);
  }
}

void TextStyle::Intersect(const TextStyle& other) {
  for (uint32_t bit : kCharacterBits) {
    // Tags are left to the end, where equal sets need joining as well as comparing.
    if (bit == kTags) continue;
    if (Definer(bit) && other.Definer(bit) && !SameAttribute(bit, other)) defined &= ~bit;
  }
  for (uint32_t bit : kParagraphBits)
    if (Definer(bit) && other.Definer(bit) && !SameAttribute(bit, other)) defined &= ~bit;
  if (GetTags(nullptr) && other.GetTags(nullptr)) {
    if (!SameAttribute(kTags, other)) {
      defined &= ~kTags;
    } else {
      TagSet theirs;
      other.GetTags(&theirs);
      // The sets compared were resolved along the chains, so the join brings ids that came from a
      // parent into this style's own set.
      tags.Union(theirs);
    }
  }
}

bool TextStyle::IsParagraphEqual(const TextStyle& other) const {
  for (uint32_t bit : kParagraphBits)
    if (!SameAttribute(bit, other)) return false;
  return true;
}

bool TextStyle::IsEqual(const TextStyle& other) const {
  for (uint32_t bit : kCharacterBits)
    if (!SameAttribute(bit, other)) return false;
  if (!IsParagraphEqual(other)) return false;
  // These are the root names, not the styles' own. An empty one matches any name.
  const KZString& mine = GetName();
  const KZString& theirs = other.GetName();
  return mine.Length() == 0 || theirs.Length() == 0 || mine == theirs;
}

// ---- the style record ----------------------------------------------------------

namespace {

// Every field of the record is required: one cut short ends the record.
void Check(const KZByteReader& reader) {
  if (reader.Overrun() || reader.Ended()) throw ORVFileIncompleteReadException();
}

}  // namespace

// The mask tells which fields follow: 0x60 means a face string and then a size. Flags need no
// field, since their state is in the value word. Name and parent are not part of the record.
void TextStyle::Read(KZByteReader& reader) {
  uint32_t mask = reader.U32();
  uint32_t valueWord = reader.U32();
  // Checked before anything is stored, so a record without both words leaves the style untouched.
  // A later throw leaves the new masks and the fields read so far.
  Check(reader);
  defined = mask;
  values = valueWord;
  if (mask & kFace) {
    reader.String(face);
    Check(reader);
  }
  if (mask & kSize) size = reader.I32();
  if (mask & kColour) colour = reader.U32();
  if (mask & kBackground) background = reader.U32();
  if (mask & kShadow) shadow = reader.U32();
  Check(reader);
  if (mask & kTags) {
    tags.Clear();
    uint32_t n = reader.U32();
    Check(reader);
    // Item by item: a count past the data ends as a short record.
    for (uint32_t i = 0; i < n; ++i) {
      int32_t id = reader.I32();
      Check(reader);
      tags.Add(id);
    }
  }
  if (mask & kAlignment) alignment = reader.I32();
  if (mask & kSpacing) spacing = reader.I32();
  // The first indent comes before the left and right ones in the record, although its bit is
  // higher than theirs. Reordering these reads would swap the values.
  if (mask & kFirstIndent) firstIndent = reader.I32();
  if (mask & kLeftIndent) leftIndent = reader.I32();
  if (mask & kRightIndent) rightIndent = reader.I32();
  Check(reader);
  if (mask & kTabs) {
    tabs.Clear();
    uint32_t n = reader.U32();
    Check(reader);
    for (uint32_t i = 0; i < n; ++i) {
      int32_t kind = reader.I32();
      int32_t position = reader.I32();
      Check(reader);
      // Add sorts by position, so the record may list its stops in any order.
      tabs.Add(kind, position);
    }
  }
}
