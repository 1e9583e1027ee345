// Reading RTF into a rich text: one pass over the bytes with a stack of
// group styles. The content comes from publications and outside files, so
// the scanner reads by length, saturates parameters and bounds the nesting.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/rich_text.h"

using Run = KZRichText::Run;
using TextStyle = KZRichText::TextStyle;
using TagSet = KZRichText::TagSet;
using TabList = KZRichText::TabList;

namespace {

// The parameter of a word that has none.
constexpr int32_t kNoParameter = 100000;
// Letters kept of a control word: none the reader knows is longer.
constexpr size_t kMaxWordLetters = 32;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

struct Word {
  std::string name;  // the letters, or the one character of a symbol
  int32_t parameter = kNoParameter;
  bool symbol = false;
  bool Is(const char* n) const { return !symbol && name == n; }
  bool IsSymbol(char c) const { return symbol && name.size() == 1 && name[0] == c; }
};

// Control words and groups over the bytes [p, end).
class Scanner {
 public:
  Scanner(const char* data, int32_t length) : p(data), end(data + length) {}
  bool AtEnd() const { return p >= end; }
  char Peek() const { return p < end ? *p : 0; }
  void Advance() {
    if (p < end) ++p;
  }
  const char* Here() const { return p; }
  void Seek(const char* at) { p = at; }

  // The word after a backslash. A text that ends inside it ends the word.
  Word ReadWord() {
    Word w;
    if (AtEnd()) {
      w.symbol = true;
      return w;
    }
    if (!IsLetter(*p)) {
      w.symbol = true;
      w.name.assign(1, *p++);
      return w;
    }
    while (p < end && IsLetter(*p)) {
      if (w.name.size() < kMaxWordLetters) w.name += *p;
      ++p;
    }
    bool negative = p < end && *p == '-' && p + 1 < end && IsDigit(p[1]);
    if (negative) ++p;
    if (p < end && IsDigit(*p)) {
      int64_t v = 0;
      while (p < end && IsDigit(*p)) {
        // Saturates: a long digit string stays beyond every int32.
        if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (*p - '0');
        ++p;
      }
      w.parameter = p >= end ? kNoParameter : Saturate(negative ? -v : v);
    }
    if (p < end && *p == ' ') ++p;
    return w;
  }

  // Skips to the brace that closes the group the scanner is in; escaped
  // braces do not count. Stops at the end of the text.
  void SkipGroup() {
    int64_t depth = 1;
    while (p < end) {
      char c = *p++;
      if (c == '\\') {
        if (p < end) ++p;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        return;
      }
    }
  }

 private:
  const char* p;
  const char* end;
};

}  // namespace

class KZRichText::RtfReader {
 public:
  RtfReader(KZRichText& text, const char* data, int32_t length, int32_t noTags)
      : text(text), scanner(data, length), noTags(noTags) {}

  int32_t Parse();

 private:
  struct Font {
    int32_t number;
    KZString face;
  };

  TextStyle& Current() { return *text.groupStyles.back(); }
  void SplitAtCaret(int32_t caret);
  void AppendText(const char* s, int32_t n);
  void OpenGroup();
  // Answers false when the outermost group closed.
  bool CloseGroup();
  // After "{": handles a table or a skipped destination; false for a group.
  bool Destination();
  void ReadFontTable();
  void ReadColourTable();
  void ReadText();
  void Control(const Word& w);
  bool CharacterWord(const Word& w);
  bool ParagraphWord(const Word& w);
  void SpecialCharacter(const Word& w);
  void LineSpacing(int32_t parameter);
  const COLORREF* Colour(int32_t index) const;

  KZRichText& text;
  Scanner scanner;
  int32_t noTags;

  std::vector<Font> fonts;
  std::vector<COLORREF> colours;
  int32_t pendingTabKind = 0;
  Run* insertion = nullptr;
  int32_t insertionPosition = 0;
  bool insertionEmptyFirst = false;
  bool lastWasTextOrPlain = true;
  // Groups opened beyond the deepest one that keeps a style.
  int64_t overflowGroups = 0;
};

// ---- setting up and finishing ---------------------------------------------------

void KZRichText::RtfReader::SplitAtCaret(int32_t caret) {
  int64_t at = 0;
  Run* previous = nullptr;
  Run* r = text.runs;
  while (r->next && 2 * (at + r->Length()) <= caret) {
    at += r->Length();
    previous = r;
    r = r->next;
  }
  int64_t k = std::clamp<int64_t>((caret - 2 * at + 1) / 2, 0, r->Length());
  if (k == 0) {
    // The run begins at the caret: text goes into an empty run before it.
    Run* empty = new Run;
    empty->style = r->style;
    empty->next = r;
    (previous ? previous->next : text.runs) = empty;
    insertion = empty;
    insertionEmptyFirst = true;
  } else {
    SplitRun(r, int32_t(k));
    insertion = r;
  }
}

int32_t KZRichText::ParseRtf(const char* source, int32_t length, int32_t noTags) {
  if (!source || length < 5 || std::memcmp(source, "{\\rtf", 5) != 0) return 0;
  RtfReader reader(*this, source, length, noTags);
  return reader.Parse();
}

int32_t KZRichText::RtfReader::Parse() {
  // A selection is replaced: its characters go first.
  if (text.selectionExists && !text.ReplaceSelection("", 0))
    text.SetCaret(std::clamp(text.selectionStart, 0, text.TextEndPosition()));
  int32_t caret = std::clamp(text.caretPosition, 0, text.TextEndPosition());
  // The style under the caret, on its own.
  auto initial = std::make_unique<TextStyle>();
  text.SetCaret(caret);
  if (!text.GetSelectionStyle(initial.get())) initial = nullptr;
  SplitAtCaret(caret);
  insertionPosition = caret;
  if (!initial) {
    initial = std::make_unique<TextStyle>(*insertion->style);
    initial->SetName(insertion->style->GetName());
    initial->SetParent(nullptr);
  }
  text.groupStyles.clear();
  text.groupStyles.push_back(std::move(initial));

  // The header and its version digit.
  for (int i = 0; i < 5; ++i) scanner.Advance();
  if (!scanner.AtEnd() && scanner.Peek() != '\\') {
    const bool digit = IsDigit(scanner.Peek());
    scanner.Advance();
    // The space after the version ends the header word, as after any word.
    if (digit && scanner.Peek() == ' ') scanner.Advance();
  }

  while (!scanner.AtEnd()) {
    char c = scanner.Peek();
    if (c == '\n' || c == '\r' || c == 0) {
      // A NUL would end a run's text early.
      scanner.Advance();
    } else if (c == '\\') {
      scanner.Advance();
      Control(scanner.ReadWord());
    } else if (c == '{') {
      scanner.Advance();
      if (!Destination()) OpenGroup();
    } else if (c == '}') {
      scanner.Advance();
      if (!CloseGroup()) break;
    } else {
      ReadText();
    }
  }

  if (insertionEmptyFirst) {
    // Nothing was read into the run made at the caret.
    Run** link = &text.runs;
    while (*link != insertion) link = &(*link)->next;
    *link = insertion->next;
    delete insertion;
  } else if (insertion->next && !insertion->next->next && insertion->next->Length() == 1) {
    // The final paragraph mark.
    insertion->next->style = insertion->style;
  }
  insertion = nullptr;
  text.NormaliseRuns(nullptr, 0);

  // The inserted text is selected, the anchor after it.
  text.SetAnchorAndCaret(std::clamp(insertionPosition, 0, text.TextEndPosition()));
  text.ExtendSelection(caret);
  text.groupStyles.clear();
  text.LayoutParagraphs(caret, insertionPosition);
  return 1;
}

int32_t KZRichText::ReadRtf(const KZString& source, int32_t) { return ReadRtf(source.CStr(), source.Length()); }

int32_t KZRichText::ReadRtf(const char* source, int32_t length) {
  SavedSelection saved = SaveSelection();
  ReplaceRuns(NewRun("\n", 1, GetNamedBaseStyle()));
  SetCaret(0);
  int32_t incremental = incrementalRelayout;
  incrementalRelayout = 0;
  int32_t result = ParseRtf(source, length, 0);
  incrementalRelayout = incremental;
  InvalidateLayout();
  RestoreSelection(saved);
  return result;
}

// ---- groups and text ------------------------------------------------------------

void KZRichText::RtfReader::AppendText(const char* s, int32_t n) {
  if (n == 0 && insertion->Length() == 0) return;
  TextStyle wanted(Current());
  wanted.SetParent(insertion->style);
  wanted.SetExclusiveTags(true);
  TextStyle* style = text.FindStyle(wanted);
  if (!style) style = text.AddDerivedStyle(wanted);
  Run* target = insertion;
  if (insertionEmptyFirst) {
    insertionEmptyFirst = false;
  } else {
    target = new Run;
    target->next = insertion->next;
    insertion->next = target;
  }
  target->text = KZString(s, n);
  target->style = style;
  insertion = target;
  insertionPosition = Saturate(int64_t(insertionPosition) + 2 * int64_t(n));
  if (n > 0) lastWasTextOrPlain = true;
}

void KZRichText::RtfReader::ReadText() {
  const char* start = scanner.Here();
  while (!scanner.AtEnd()) {
    char c = scanner.Peek();
    if (c == '\n' || c == '\r' || c == '\\' || c == '{' || c == '}' || c == 0) break;
    scanner.Advance();
  }
  AppendText(start, int32_t(scanner.Here() - start));
}

void KZRichText::RtfReader::OpenGroup() {
  if (int32_t(text.groupStyles.size()) >= kMaxRtfDepth) {
    ++overflowGroups;
    return;
  }
  text.groupStyles.push_back(std::make_unique<TextStyle>(Current()));
}

bool KZRichText::RtfReader::CloseGroup() {
  // Right after a paragraph mark an empty run would begin the next
  // paragraph and hand it the closed group's paragraph formatting.
  if (!insertion->EndsParagraph()) AppendText(nullptr, 0);
  if (overflowGroups > 0) {
    --overflowGroups;
    return true;
  }
  if (text.groupStyles.size() == 1) return false;  // the outermost group
  text.groupStyles.pop_back();
  return true;
}

bool KZRichText::RtfReader::Destination() {
  const char* after = scanner.Here();
  if (scanner.Peek() != '\\') return false;
  scanner.Advance();
  Word w = scanner.ReadWord();
  if (w.Is("fonttbl")) {
    ReadFontTable();
  } else if (w.Is("colortbl")) {
    ReadColourTable();
  } else if (w.IsSymbol('*') || w.Is("stylesheet") || w.Is("pict") || w.Is("info")) {
    scanner.SkipGroup();
    if (scanner.Peek() == ' ') scanner.Advance();
  } else {
    scanner.Seek(after);
    return false;
  }
  return true;
}

// ---- tables ---------------------------------------------------------------------

void KZRichText::RtfReader::ReadFontTable() {
  int64_t depth = 1;
  int32_t number = -1;
  std::string face;
  while (!scanner.AtEnd() && depth > 0) {
    char c = scanner.Peek();
    scanner.Advance();
    if (c == '\\') {
      Word w = scanner.ReadWord();
      if (w.IsSymbol('*')) {
        scanner.SkipGroup();
        --depth;
      } else if (w.Is("f")) {
        number = w.parameter;
      }
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == ';') {
      KZString name = face.empty() ? KZString("Times New Roman") : KZString(face.data(), int32_t(face.size()));
      fonts.push_back(Font{number, name});
      face.clear();
    } else if (c != '\r' && c != '\n' && c != 0) {
      face += c;
    }
  }
}

void KZRichText::RtfReader::ReadColourTable() {
  int64_t depth = 1;
  int32_t component[3] = {0, 0, 0};
  bool given[3] = {false, false, false};
  while (!scanner.AtEnd() && depth > 0) {
    char c = scanner.Peek();
    scanner.Advance();
    if (c == '\\') {
      Word w = scanner.ReadWord();
      int which = w.Is("red") ? 0 : w.Is("green") ? 1 : w.Is("blue") ? 2 : -1;
      if (which >= 0) {
        component[which] = w.parameter;
        given[which] = true;
      }
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == ';') {
      COLORREF colour = 0;
      if (given[0] && given[1] && given[2])
        colour = RGB(component[0], component[1], component[2]);  // the low byte of each
      else if ((given[0] || given[1] || given[2]) && !colours.empty())
        colour = colours.back();
      colours.push_back(colour);
      given[0] = given[1] = given[2] = false;
    }
  }
}

const COLORREF* KZRichText::RtfReader::Colour(int32_t index) const {
  if (index < 0 || size_t(index) >= colours.size()) return nullptr;
  return &colours[size_t(index)];
}

// ---- control words --------------------------------------------------------------

void KZRichText::RtfReader::Control(const Word& w) {
  if (w.name.empty()) return;  // the text ended after a backslash
  if (CharacterWord(w)) return;
  if (ParagraphWord(w)) return;
  SpecialCharacter(w);
}

bool KZRichText::RtfReader::CharacterWord(const Word& w) {
  TextStyle& s = Current();
  int32_t p = w.parameter;
  if (w.Is("plain")) {
    if (!lastWasTextOrPlain) AppendText(nullptr, 0);
    s.SetPlain();
    if (!colours.empty()) s.SetColour(colours.front());
    s.SetBackground(0, true);
    s.SetShadow(0, true);
    s.SetTags(TagSet());
    lastWasTextOrPlain = true;
    return true;
  }
  if (w.Is("b")) {
    s.SetBold(p != 0);
  } else if (w.Is("i")) {
    s.SetItalic(p != 0);
  } else if (w.Is("ul")) {
    s.SetUnderline(p != 0);
  } else if (w.Is("dn")) {
    s.SetSubscript(p != 0);
  } else if (w.Is("up")) {
    s.SetSuperscript(p != 0);
  } else if (w.Is("f")) {
    auto font = std::find_if(fonts.begin(), fonts.end(), [&](const Font& f) { return f.number == p; });
    if (font != fonts.end()) s.SetFace(font->face);
  } else if (w.Is("fs")) {
    s.SetSize(p / 2);
  } else if (w.Is("cf")) {
    if (const COLORREF* c = Colour(p)) s.SetColour(*c);
  } else if (w.Is("cb")) {
    if (const COLORREF* c = Colour(p)) s.SetBackground(*c, false);
  } else if (w.Is("shad")) {
    if (const COLORREF* c = Colour(p)) s.SetShadow(*c, false);
  } else if (w.Is("id")) {
    if (!noTags) {
      TagSet tags;
      s.GetTags(&tags);
      if (!tags.Contains(p)) tags.Add(p);
      s.SetTags(tags);
    }
  } else {
    return false;
  }
  lastWasTextOrPlain = false;
  return true;
}

void KZRichText::RtfReader::LineSpacing(int32_t parameter) {
  TextStyle& s = Current();
  if (parameter < 0) {
    // An exact pitch in twips.
    s.SetSpacing(Saturate((720 - int64_t(text.verticalResolution) * parameter) / -1440));
    return;
  }
  int32_t size = 0;
  s.GetSize(&size);
  if (size <= 0) return;
  s.SetSpacing(Saturate(int64_t(parameter) * 1024 / (int64_t(size) * 24)));
}

bool KZRichText::RtfReader::ParagraphWord(const Word& w) {
  TextStyle& s = Current();
  int32_t p = w.parameter;
  if (w.Is("pard")) {
    s.SetAlignment(TextStyle::kLeft);
    s.SetLeftIndent(0);
    s.SetRightIndent(0);
    s.SetFirstIndent(0);
    s.SetTabs(TabList());
    s.SetBullet(false);
  } else if (w.Is("ql")) {
    s.SetAlignment(TextStyle::kLeft);
  } else if (w.Is("qr")) {
    s.SetAlignment(TextStyle::kRight);
  } else if (w.Is("qc")) {
    s.SetAlignment(TextStyle::kCentre);
  } else if (w.Is("qj")) {
    s.SetAlignment(TextStyle::kJustified);
  } else if (w.Is("sl")) {
    LineSpacing(p);
  } else if (w.Is("li")) {
    s.SetLeftIndent(text.TwipsToPixels(p));
  } else if (w.Is("ri")) {
    s.SetRightIndent(text.TwipsToPixels(p));
  } else if (w.Is("fi")) {
    s.SetFirstIndent(text.TwipsToPixels(p));
  } else if (w.Is("tx")) {
    TabList tabs;
    s.GetTabs(&tabs);
    tabs.Add(pendingTabKind, text.TwipsToPixels(p));
    s.SetTabs(tabs);
    pendingTabKind = TabList::kLeft;
  } else if (w.Is("tqr")) {
    pendingTabKind = TabList::kRight;
  } else if (w.Is("tqc")) {
    pendingTabKind = TabList::kCentre;
  } else if (w.Is("tqdec")) {
    pendingTabKind = TabList::kDecimal;
  } else if (w.Is("bullet")) {
    s.SetBullet(true);
  } else {
    return false;
  }
  return true;
}

void KZRichText::RtfReader::SpecialCharacter(const Word& w) {
  static const std::pair<const char*, char> kNamed[] = {
      {"par", '\n'},     {"tab", '\t'},     {"emdash", '-'},    {"endash", '-'},
      {"lquote", '\''},  {"rquote", '\''},  {"ldblquote", '"'}, {"rdblquote", '"'},
  };
  char c = 0;
  if (w.symbol) {
    char s = w.name[0];
    if (s == '\\' || s == '{' || s == '}') c = s;
    else if (s == '~') c = ' ';
    else if (s == '_') c = '-';
  } else {
    for (auto& [name, character] : kNamed)
      if (w.name == name) c = character;
  }
  if (c) AppendText(&c, 1);
}

// ---- units ----------------------------------------------------------------------

// Both round half away from zero, so a negative length comes back as it went.
int32_t KZRichText::TwipsToPixels(int64_t twips) const {
  int64_t d = verticalResolution, m = twips < 0 ? -twips : twips;
  int64_t v = (d * m + 720) / 1440;
  return Saturate(twips < 0 ? -v : v);
}

int32_t KZRichText::PixelsToTwips(int64_t pixels) const {
  int64_t d = verticalResolution > 0 ? verticalResolution : 96, m = pixels < 0 ? -pixels : pixels;
  int64_t v = (m * 1440 + d / 2) / d;
  return Saturate(pixels < 0 ? -v : v);
}
