// Text styles: sparse character and paragraph attributes over a parent
// style, with the tag sets and tab lists they carry, and the tag effect
// styles laid over tagged runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/string.h"
#include "platform/types.h"
#include "text/rich_text.h"

class KZByteReader;

class KZRichText::TagSet {
 public:
  int32_t GetCount() const { return int32_t(ids.size()); }
  // i must be below the count.
  int32_t GetAt(int32_t i) const { return ids[size_t(i)]; }
  bool Contains(int32_t id) const;
  // Variable fields carry negative ids.
  bool HasField() const {
    for (int32_t id : ids)
      if (id < 0) return true;
    return false;
  }
  // At the front, without looking for a duplicate.
  void Add(int32_t id);
  void RemoveAt(int32_t i);
  void Clear() { ids.clear(); }
  // Adds each id of other not yet present.
  void Union(const TagSet& other);
  bool IsEqual(const TagSet& other) const;

 private:
  std::vector<int32_t> ids;  // front first
};

class KZRichText::TabList {
 public:
  enum Kind : int32_t { kLeft = 0, kRight = 1, kCentre = 2, kDecimal = 3 };
  struct Stop {
    int32_t kind;
    int32_t position;
  };
  int32_t GetCount() const { return int32_t(stops.size()); }
  void GetAt(int32_t i, int32_t* kind, int32_t* position) const;
  // Before the first stop at or right of position.
  void Add(int32_t kind, int32_t position);
  void RemoveAt(int32_t i);
  void Clear() { stops.clear(); }
  bool IsEqual(const TabList& other) const;

 private:
  std::vector<Stop> stops;  // by position
};

class KZRichText::TextStyle {
 public:
  // Attribute bits of the defined mask and, for flags, of the values word.
  static constexpr uint32_t kBold = 0x1, kItalic = 0x2, kUnderline = 0x4, kSubscript = 0x8, kSuperscript = 0x10;
  static constexpr uint32_t kFace = 0x20, kSize = 0x40, kColour = 0x80;
  static constexpr uint32_t kBackground = 0x100;  // value bit: transparent
  static constexpr uint32_t kShadow = 0x200;      // value bit: no shadow
  static constexpr uint32_t kTags = 0x400;
  static constexpr uint32_t kAlignment = 0x800, kSpacing = 0x1000;
  static constexpr uint32_t kLeftIndent = 0x2000, kRightIndent = 0x4000, kFirstIndent = 0x8000;
  static constexpr uint32_t kBullet = 0x10000, kTabs = 0x20000;
  static constexpr uint32_t kExclusiveTags = 0x1000000;
  static constexpr uint32_t kFlags = kBold | kItalic | kUnderline | kSubscript | kSuperscript;
  static constexpr uint32_t kCharacterAttributes = 0x7FF;
  static constexpr uint32_t kParagraphAttributes = 0x3F800;
  static constexpr uint32_t kComplete = 0x3FFFF;

  enum Alignment : int32_t { kLeft = 0, kRight = 1, kCentre = 2, kJustified = 3 };

  // Every attribute defined, or none.
  explicit TextStyle(bool complete = false);
  // An empty style that then copies from other (CopyFrom).
  TextStyle(const TextStyle& other);
  TextStyle& operator=(const TextStyle& other) {
    Assign(other);
    return *this;
  }

  // Each getter answers whether the chain defines the attribute and gives
  // the value of the first style that does (this style's own field when
  // none does). Outputs may be null.
  bool GetBold(bool* on) const { return GetFlag(kBold, on); }
  bool GetItalic(bool* on) const { return GetFlag(kItalic, on); }
  bool GetUnderline(bool* on) const { return GetFlag(kUnderline, on); }
  bool GetSubscript(bool* on) const { return GetFlag(kSubscript, on); }
  bool GetSuperscript(bool* on) const { return GetFlag(kSuperscript, on); }
  bool GetBullet(bool* on) const { return GetFlag(kBullet, on); }
  bool GetFace(KZString* face) const;
  bool GetSize(int32_t* size) const;
  bool GetColour(COLORREF* colour) const;
  bool GetBackground(COLORREF* colour, bool* transparent) const;
  bool GetShadow(COLORREF* colour, bool* none) const;
  // The union along the chain, cut at a style that defines an empty set or
  // has the exclusive-tags bit.
  bool GetTags(TagSet* tags) const;
  bool GetAlignment(int32_t* alignment) const;
  bool GetSpacing(int32_t* spacing) const;
  bool GetLeftIndent(int32_t* indent) const;
  bool GetRightIndent(int32_t* indent) const;
  bool GetFirstIndent(int32_t* indent) const;
  bool GetTabs(TabList* tabs) const;
  // The name of the chain's root.
  const KZString& GetName() const;
  bool IsComplete() const;

  void SetBold(bool on) { SetFlag(kBold, on); }
  void SetItalic(bool on) { SetFlag(kItalic, on); }
  void SetUnderline(bool on) { SetFlag(kUnderline, on); }
  void SetSubscript(bool on) { SetFlag(kSubscript, on); }
  void SetSuperscript(bool on) { SetFlag(kSuperscript, on); }
  void SetBullet(bool on) { SetFlag(kBullet, on); }
  void SetPlain();
  void SetFace(const KZString& face);
  void SetSize(int32_t size);
  void SetColour(COLORREF colour);
  void SetBackground(COLORREF colour, bool transparent);
  void SetShadow(COLORREF colour, bool none);
  void SetTags(const TagSet& tags);
  void SetExclusiveTags(bool on);
  void SetAlignment(int32_t alignment);
  void SetSpacing(int32_t spacing);
  void SetLeftIndent(int32_t indent);
  void SetRightIndent(int32_t indent);
  void SetFirstIndent(int32_t indent);
  void SetTabs(const TabList& tabs);
  void SetName(const KZString& n) { name = n; }
  void SetParent(const TextStyle* p) { parent = p; }
  const TextStyle* GetParent() const { return parent; }
  uint32_t GetDefined() const { return defined; }
  void SetDefined(uint32_t mask) { defined = mask; }
  uint32_t GetValues() const { return values; }

  // Undefines bold through tags.
  void ClearCharacterAttributes() { defined &= ~kCharacterAttributes; }
  // Each attribute of the group as other resolves it, defined exactly when
  // other's chain defines it.
  void CopyCharacterAttributes(const TextStyle& other);
  void CopyParagraphAttributes(const TextStyle& other);
  // Both groups; the parent becomes other's named root (none when that is
  // other itself or unnamed).
  void CopyFrom(const TextStyle& other);
  // Clears the defined and values words, then copies from.
  void Assign(const TextStyle& other);
  // Undefines here each attribute both define with different values; equal
  // tag sets are joined, different ones undefined.
  void Intersect(const TextStyle& other);
  bool IsEqual(const TextStyle& other) const;
  bool IsParagraphEqual(const TextStyle& other) const;

  // The style record of a publication: a record cut short throws the file
  // layer's ORVFileIncompleteReadException.
  void Read(KZByteReader& reader);

  // The style of the chain that defines bit, or null.
  const TextStyle* Definer(uint32_t bit) const;
  const TextStyle& Root() const;

 private:
  bool GetFlag(uint32_t bit, bool* on) const;
  void SetFlag(uint32_t bit, bool on);
  // Equality of one attribute as both chains resolve it.
  bool SameAttribute(uint32_t bit, const TextStyle& other) const;
  // Copies one attribute as other resolves it.
  void CopyAttribute(uint32_t bit, const TextStyle& other);

  KZString name;
  uint32_t defined = 0;
  uint32_t values = 0;
  KZString face;
  int32_t size = 12;
  COLORREF colour = 0;
  COLORREF background = 0xFFFFFF;
  COLORREF shadow = 0x969696;
  TagSet tags;
  int32_t alignment = 0;
  int32_t spacing = 1024;
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  int32_t firstIndent = 0;
  TabList tabs;
  const TextStyle* parent = nullptr;
};

class KZRichText::TagEffectStyle {
 public:
  TagEffectStyle(int32_t t, const TextStyle& s) : tag(t) { style.Assign(s); }
  int32_t tag;
  TextStyle style;
};
