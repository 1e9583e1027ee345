// Layouts made again on the same text reuse the runs of the one before: the
// lines must not depend on what those runs held (justification extras,
// fonts of tag effects, extents), and each run's width and extents are what
// measuring it afresh in its place on the line gives.
#include <gtest/gtest.h>

#include <string>

#include "graphics/draw_context.h"
#include "tests/text/text_fixture.h"

namespace {

using text_test::TestText;
using text_test::TextStyle;
using TextRun = KZRichText::Run;
using TextLine = KZRichText::Line;

class ReusedText : public TestText {
 public:
  // Everything a laid-out run carries, extents too.
  std::string Dump() {
    std::string out;
    for (const TextLine* l = GetLines(); l; l = l->next) {
      out += std::to_string(l->top) + "/" + std::to_string(l->ascent) + "/" + std::to_string(l->descent) + ":";
      for (TextRun* r = l->runs; r; r = r->next) {
        out += "[" + std::string(r->Text(), size_t(r->Length())) + "@" + std::to_string(r->x) + "," +
               std::to_string(r->y) + " w" + std::to_string(r->width) + " h" + std::to_string(r->height) + " j" +
               std::to_string(r->justificationExtra) + " m" + std::to_string(r->modelStart) + "+" +
               std::to_string(r->modelLength) + " e";
        for (int32_t e : r->extents) out += std::to_string(e) + ",";
        out += "]";
      }
      out += "\n";
    }
    return out;
  }

  // Each laid-out run measured again on its own, as it stands on its line
  // (a last run without a follower): answers the first that differs.
  std::string FirstMismatch() {
    AcquireMeasuringDC();
    std::string bad;
    for (const TextLine* l = GetLines(); l && bad.empty(); l = l->next) {
      for (TextRun* r = l->runs; r && bad.empty(); r = r->next) {
        TextRun probe;
        probe.text = r->text;
        probe.font = r->font;
        probe.style = r->style;
        probe.justificationExtra = r->justificationExtra;
        probe.next = r->next ? &probe : nullptr;
        KZRichText::MeasureRun(&probe, 30000);
        probe.next = nullptr;
        if (probe.width != r->width || probe.extents != r->extents) bad = std::string(r->Text(), size_t(r->Length()));
      }
    }
    ReleaseMeasuringDC();
    return bad;
  }
};

// Justified and left paragraphs, a tab, a tagged word and one run far
// longer than a line; the last paragraph's runs are the first reused.
void Fill(ReusedText& text) {
  KZRichText::TagSet tags;
  tags.Add(3);
  TextStyle* justified = text.Style([](TextStyle& s) { s.SetAlignment(TextStyle::kJustified); });
  TextStyle* tagged = text.Style([&](TextStyle& s) {
    s.SetAlignment(TextStyle::kJustified);
    s.SetTags(tags);
  });
  TextStyle* bold = text.Style([](TextStyle& s) { s.SetBold(true); });
  std::string longRun;
  for (int i = 0; longRun.size() < 1500; ++i) longRun += (i % 5 == 2 ? "considerable " : i % 2 ? "text " : "a ");
  text.SetRuns({{"Justified words spread over the width of their lines, ", justified},
                {"tagged", tagged},
                {" and more words after the tagged one fill further lines.\n", justified},
                {"Left\tafter a tab, ", nullptr},
                {"bold ", bold},
                {longRun + "\n", nullptr},
                {"A last justified paragraph, whose runs the next layout takes up first, ends it.\n", justified}});
}

TEST(RichTextReuse, LayingOutAgainGivesTheSameLinesAsAFreshText) {
  for (int width : {90, 237, 600}) {
    SCOPED_TRACE(width);
    ReusedText fresh;
    Fill(fresh);
    fresh.SetBoxSize(width, 2000);
    const std::string expected = fresh.Dump();
    EXPECT_EQ(fresh.FirstMismatch(), "");

    ReusedText reused;
    Fill(reused);
    // Lay it out at other widths and under a tag effect first, so the runs
    // it reuses held other breaks, extras and fonts.
    TextStyle big;
    big.SetSize(30);
    for (int other : {41, 1000}) {
      reused.SetBoxSize(other, 2000);
      reused.AddTagEffect(3, big);
      reused.GetLines();
    }
    reused.RemoveTagEffect(3);
    reused.SetBoxSize(width, 2000);
    for (int again = 0; again < 3; ++again) {
      reused.InvalidateLayout();
      EXPECT_EQ(reused.Dump(), expected) << "layout " << again;
    }
  }
}

}  // namespace
