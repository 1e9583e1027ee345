// Lines of mixed styles break where the Liberation faces' own advances put
// them: each character is measured with FreeType in the face and size of
// its run (bold, italic, a larger size, the mono face), never by the code
// under test.
#include <map>
#include <memory>

#include "tests/text/text_fixture.h"

namespace text_test {
namespace {

enum Kind { kRegular, kBold, kItalic, kLarge, kMono };

struct Piece {
  std::string text;
  Kind kind;
};

// A FreeType ruler for each kind, at the pixel size its style asks for
// (12 pt is 16 pixels at 96 dots an inch, 18 pt 24).
class Rulers {
 public:
  explicit Rulers(bool serif) {
    const char* family = serif ? "LiberationSerif-" : "LiberationSans-";
    Add(kRegular, std::string(family) + "Regular.ttf", 16);
    Add(kBold, std::string(family) + "Bold.ttf", 16);
    Add(kItalic, std::string(family) + "Italic.ttf", 16);
    Add(kLarge, std::string(family) + "Regular.ttf", 24);
    Add(kMono, "LiberationMono-Regular.ttf", 16);
  }
  bool Ok() const {
    for (auto& [kind, ruler] : rulers)
      if (!ruler->Ok()) return false;
    return true;
  }
  int Advance(Kind kind, unsigned char c) { return rulers.at(kind)->Advance(c); }

 private:
  void Add(Kind kind, const std::string& file, int ppem) {
    rulers[kind] = std::make_unique<Ruler>(file.c_str(), ppem);
  }
  std::map<Kind, std::unique_ptr<Ruler>> rulers;
};

// The greedy rule over per-character advances: a line holds what fits, back
// to its last space (kept on the line); a word longer than the line is cut
// where it stops fitting, a line holding at least one character. A run that
// fills the line exactly ends it, so a space starting the next run starts
// the next line.
std::vector<std::string> ExpectedLines(const std::vector<Piece>& pieces, Rulers& rulers, int width) {
  std::string text;
  std::vector<int> advance;
  std::vector<bool> runEnd(1, false);
  for (const Piece& p : pieces) {
    for (unsigned char c : p.text) {
      text += char(c);
      advance.push_back(rulers.Advance(p.kind, c));
      runEnd.push_back(false);
    }
    runEnd.back() = true;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    int x = 0;
    size_t i = start;
    while (i < text.size() && x + advance[i] <= width) x += advance[i++];
    if (i == text.size()) {
      lines.push_back(text.substr(start));
      break;
    }
    if (x == width && runEnd[i]) {
      lines.push_back(text.substr(start, i - start));
      start = i;
      continue;
    }
    size_t end = std::max(i, start + 1);
    for (size_t k = std::min(i, text.size() - 1) + 1; k-- > start;)
      if (text[k] == ' ') {
        end = k + 1;
        break;
      }
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  lines.back() += "\n";
  return lines;
}

TEST(StyledLineBreaks, MixedStylesBreakOnTheirOwnFacesAdvances) {
  const std::vector<std::vector<Piece>> paragraphs = {
      {{"Plain words then ", kRegular}, {"BOLD WORDS WIDEN", kBold}, {" the line and ", kRegular},
       {"italic ones lean", kItalic}, {" before the end.", kRegular}},
      {{"Mostly ", kRegular}, {"Large", kLarge}, {" type: ", kRegular}, {"WWW MMM", kLarge},
       {" and then small again, then ", kRegular}, {"code_in_mono()", kMono}, {" closes it.", kRegular}},
      // Styles changing inside a word, and a space that is the style's own.
      {{"half", kRegular}, {"BOLD", kBold}, {"word", kItalic}, {" ", kBold}, {"next", kMono},
       {"Part of a word", kLarge}, {" and iiiii lllll WWWWW.", kRegular}},
  };
  for (bool serif : {false, true}) {
    Rulers rulers(serif);
    ASSERT_TRUE(rulers.Ok());
    TestText text;
    TextStyle base(true);
    base.SetFace(serif ? "Times New Roman" : "Arial");
    text.SetBaseStyle(base);
    std::map<Kind, TextStyle*> styles = {
        {kRegular, nullptr},
        {kBold, text.Style([](TextStyle& s) { s.SetBold(true); })},
        {kItalic, text.Style([](TextStyle& s) { s.SetItalic(true); })},
        {kLarge, text.Style([](TextStyle& s) { s.SetSize(18); })},
        {kMono, text.Style([](TextStyle& s) { s.SetFace("Courier New"); })},
    };
    for (size_t n = 0; n < paragraphs.size(); ++n) {
      std::vector<std::pair<std::string, TextStyle*>> runs;
      for (const Piece& p : paragraphs[n]) runs.push_back({p.text, styles[p.kind]});
      runs.push_back({"\n", nullptr});
      for (int width : {70, 123, 188, 257, 401}) {
        SCOPED_TRACE((serif ? "serif" : "sans") + std::string(" paragraph ") + std::to_string(n) + " at " +
                     std::to_string(width));
        text.SetRuns(runs);
        text.SetBoxSize(width, 2000);
        EXPECT_EQ(text.LineTexts(), ExpectedLines(paragraphs[n], rulers, width));
      }
    }
  }
}

}  // namespace
}  // namespace text_test
