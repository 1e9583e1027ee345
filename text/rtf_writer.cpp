// Writing a rich text as RTF: the header, the font and colour tables, then
// each run's formatting and characters, in the words the reader reads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "text/rich_text.h"

using Run = KZRichText::Run;
using TextStyle = KZRichText::TextStyle;
using TagSet = KZRichText::TagSet;
using TabList = KZRichText::TabList;

// Serves one export. The face and colour tables are filled before any body text is written and are
// only searched after that, so a number in the body points at the entry written in the header. The
// text is held by reference and must outlive the writer.
class KZRichText::RtfWriter {
 public:
  RtfWriter(KZRichText& text, int32_t noTags) : text(text), noTags(noTags) {}
  std::string Write();

 private:
  void CollectTables();
  void Number(const char* word, int64_t value);
  void CharacterFormatting(const TextStyle& s);
  void ParagraphFormatting(const TextStyle& s);
  void Characters(const Run* r, int64_t from, int64_t to, bool finalMark);
  int32_t FaceNumber(const KZString& face) const;
  int32_t ColourIndex(COLORREF colour) const;
  void AddColour(COLORREF colour);

  KZRichText& text;
  int32_t noTags;
  std::vector<KZString> faces;  // by number
  std::vector<COLORREF> colours;  // by index
  std::string out;
};

// Takes 64-bit values so callers can multiply freely, then clamps to 32 bits: a size of 2000000000
// doubled is written as 2147483647. No delimiter is added, so what follows must begin with a
// backslash, a brace or a space.
void KZRichText::RtfWriter::Number(const char* word, int64_t value) {
  char buffer[32];
  long long clamped = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
  std::snprintf(buffer, sizeof buffer, "%lld", clamped);
  out += word;
  out += buffer;
}

// A face missing from the table gets 0, the font that \deff0 names as the default.
int32_t KZRichText::RtfWriter::FaceNumber(const KZString& face) const {
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i] == face) return int32_t(i);
  return 0;
}

// 0 means either the first colour or one not in the table; callers cannot tell the two apart.
int32_t KZRichText::RtfWriter::ColourIndex(COLORREF colour) const {
  auto at = std::find(colours.begin(), colours.end(), colour);
  return at == colours.end() ? 0 : int32_t(at - colours.begin());
}

void KZRichText::RtfWriter::AddColour(COLORREF colour) {
  if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
}

// Faces come from both style lists, whether or not a run uses them, while colours come only from
// styles that runs carry. Backgrounds and shadows that are switched off add nothing. Duplicates
// are dropped, so each entry has one number.
void KZRichText::RtfWriter::CollectTables() {
  auto addFace = [&](const TextStyle& s) {
    KZString face;
    s.GetFace(&face);
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
  };
  for (auto& s : text.derivedStyles) addFace(*s);
  for (auto& s : text.namedStyles) addFace(*s);
  for (const Run* r = text.runs; r; r = r->next) {
    if (!r->style) continue;
    COLORREF c = 0;
    bool off = false;
    r->style->GetColour(&c);
    AddColour(c);
    r->style->GetBackground(&c, &off);
    if (!off) AddColour(c);
    r->style->GetShadow(&c, &off);
    if (!off) AddColour(c);
  }
}

// \plain comes first, so each run states its whole formatting and inherits nothing from the run
// before. In the tests the comma lets the getter fill the flag and then reads the flag itself, not
// the getter's result.
void KZRichText::RtfWriter::CharacterFormatting(const TextStyle& s) {
  bool on = false;
  out += "\\plain";
  if (s.GetBold(&on), on) out += "\\b";
  if (s.GetItalic(&on), on) out += "\\i";
  if (s.GetUnderline(&on), on) out += "\\ul";
  COLORREF c = 0;
  s.GetColour(&c);
  // Index 0 needs no word, because \plain has just gone back to colour 0.
  if (int32_t index = ColourIndex(c)) Number("\\cf", index);
  bool off = false;
  s.GetBackground(&c, &off);
  if (!off) Number("\\cb", ColourIndex(c));
  s.GetShadow(&c, &off);
  if (!off) Number("\\shad", ColourIndex(c));
  KZString face;
  s.GetFace(&face);
  Number("\\f", FaceNumber(face));
  int32_t size = 0;
  s.GetSize(&size);
  // \fs counts half points, so a size of 12 is written as 24.
  Number("\\fs", int64_t(size) * 2);
  // At least 1: a shift of 0 would read back as the script switched off.
  int64_t shift = std::max<int64_t>(1, int64_t(size) * 2 / 4);
  // The shift is in half points too, a quarter of the doubled size: size 12 gives 24 / 4 = 6, and
  // size 1 gives 2 / 4 = 0, raised to 1.
  if (s.GetSubscript(&on), on) Number("\\dn", shift);
  if (s.GetSuperscript(&on), on) Number("\\up", shift);
  if (!noTags) {
    TagSet tags;
    s.GetTags(&tags);
    for (int32_t i = 0; i < tags.GetCount(); ++i) Number("\\id", tags.GetAt(i));
  }
  // The space ends the last control word and is not text. Without it a run starting with "5" after
  // \fs24 would read as \fs245.
  out += ' ';
}

void KZRichText::RtfWriter::ParagraphFormatting(const TextStyle& s) {
  static const char* const kAlignments[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
  out += "\\pard";
  int32_t alignment = 0;
  s.GetAlignment(&alignment);
  // An alignment outside 0 to 3 is written as left, which also keeps the index inside the table.
  out += kAlignments[alignment >= 0 && alignment < 4 ? alignment : 0];
  int32_t spacing = 0, size = 0;
  s.GetSpacing(&spacing);
  s.GetSize(&size);
  if (spacing > 0) {
    // Size times spacing fits 64 bits; times 24 may not: the same quotient
    // in two parts.
    const int64_t product = int64_t(size) * spacing;
    // Size 12 with spacing 1500 gives a product of 18000: 17 * 24 = 408 plus 592 * 24 / 1024 = 13,
    // so \sl421.
    Number("\\sl", product / 1024 * 24 + product % 1024 * 24 / 1024);
  } else if (spacing < 0) {
    // Negative spacing is a pixel distance. It is converted as a positive number and the sign put
    // back, since a negative \sl means an exact line height. Negating in 64 bits keeps the lowest
    // int32 value from overflowing.
    Number("\\sl", -int64_t(text.PixelsToTwips(-int64_t(spacing))));
  } else {
    Number("\\sl", 0);
  }
  int32_t indent = 0;
  s.GetLeftIndent(&indent);
  Number("\\li", text.PixelsToTwips(indent));
  s.GetRightIndent(&indent);
  Number("\\ri", text.PixelsToTwips(indent));
  s.GetFirstIndent(&indent);
  Number("\\fi", text.PixelsToTwips(indent));
  TabList tabs;
  s.GetTabs(&tabs);
  for (int32_t i = 0; i < tabs.GetCount(); ++i) {
    int32_t kind = 0, position = 0;
    tabs.GetAt(i, &kind, &position);
    // The kind has to come before its \tx, which it qualifies; a tab of any other kind is written
    // as a bare \tx.
    if (kind == TabList::kRight) out += "\\tqr";
    else if (kind == TabList::kCentre) out += "\\tqc";
    else if (kind == TabList::kDecimal) out += "\\tqdec";
    Number("\\tx", text.PixelsToTwips(position));
  }
  bool bullet = false;
  if (s.GetBullet(&bullet), bullet) out += "\\bullet";
  out += ' ';
}

// Writes the characters from "from" up to but not including "to", counted within the run.
// finalMark says that the run is the last of the text.
void KZRichText::RtfWriter::Characters(const Run* r, int64_t from, int64_t to, bool finalMark) {
  const char* t = r->Text();
  for (int64_t i = from; i < to; ++i) {
    char c = t[i];
    if (c == '\n') {
      // The text's own final mark is the reader's to make.
      if (!(finalMark && i == r->Length() - 1)) out += i + 1 < to ? "\\par " : "\\par";
    } else {
      // These three characters are RTF syntax and must be escaped to be read as text.
      if (c == '\\' || c == '{' || c == '}') out += '\\';
      out += c;
    }
  }
}

std::string KZRichText::RtfWriter::Write() {
  if (!text.layoutValid) text.Layout();
  CollectTables();
  out = "{\\rtf1\\ansi\\deff0\n{\\fonttbl";
  // Counts down to 0 without the unsigned index wrapping. Each entry states its own number, so the
  // order does not affect lookups.
  for (size_t i = faces.size(); i-- > 0;) {
    Number("{\\f", int64_t(i));
    out += ' ';
    out.append(faces[i].CStrOrEmpty(), size_t(faces[i].Length()));
    out += ";}";
  }
  out += "}\n{\\colortbl";
  for (COLORREF c : colours) {
    Number("\\red", GetRValue(c));
    Number("\\green", GetGValue(c));
    Number("\\blue", GetBValue(c));
    out += ';';
  }
  out += "}\n";

  if (text.selectionExists) {
    // Selection positions are two to a character: 6 to 9 covers characters 3 and 4.
    int64_t first = text.selectionStart / 2, last = text.selectionEnd / 2;  // characters, inclusive
    int64_t at = 0;
    bool writtenAny = false, startsParagraph = true;
    // "at" is the text position of the run's first character. With runs of 5 and 4 characters and
    // a selection of 3 to 6, the first run writes its characters 3 and 4, the second its 0 and 1.
    for (const Run* r = text.runs; r && at <= last; r = r->next) {
      int64_t n = r->Length();
      // An empty run has no characters to overlap the selection, so it counts as covered once its
      // position reaches the start.
      bool covered = n > 0 ? at + n > first : at >= first;
      if (covered && r->style) {
        CharacterFormatting(*r->style);
        // The first run written gets paragraph formatting even when the selection begins in
        // mid-paragraph.
        if (!writtenAny || startsParagraph) ParagraphFormatting(*r->style);
        writtenAny = true;
        Characters(r, std::max<int64_t>(0, first - at), std::min(n, last - at + 1), r->next == nullptr);
      }
      // Kept up for skipped runs too, so that the next covered run knows whether it opens a
      // paragraph.
      startsParagraph = r->EndsParagraph();
      at += n;
    }
  }
  out += '}';
  return out;
}

void KZRichText::WriteSelectionRtf(KZString* out, int32_t noTags) {
  std::string rtf = RtfWriter(*this, noTags).Write();
  out->Assign(rtf.data(), int32_t(std::min<size_t>(rtf.size(), INT32_MAX)));
}

// Works by selecting everything, so the user's selection is saved first and put back at the end.
// The second parameter is ignored: tags are written in every case.
void KZRichText::WriteRtf(KZString* out, int32_t) {
  SavedSelection saved = SaveSelection();
  // An empty text has no selection: only the header and tables are written.
  SelectAll();
  WriteSelectionRtf(out, 0);
  RestoreSelection(saved);
}
