// A text file's rich text cut into printed pages: each page takes the whole
// lines that end above its bottom, draws only those, and a line taller than
// the page is used up without being drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "tests/graphics/null_app.h"
#include "tests/text/text_fixture.h"
#include "text/dib_canvas.h"
#include "text/print_rich_text.h"

namespace {

using text_test::Ruler;
using text_test::TextStyle;

constexpr int kWidth = 400, kHeight = 300;

class PrintText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ruler.Ok());
    pitch = ruler.Height();
    ASSERT_GT(pitch, 0);
    PatBlt(canvas.GetDC(), 0, 0, kWidth, kHeight, WHITENESS);
  }
  // Courier New 12 pt: Liberation Mono at 16 pixels on the 96 dpi canvas.
  static void UseMono(KZRichText& text, int32_t size = 12) {
    TextStyle base(true);
    base.SetFace("Courier New");
    base.SetSize(size);
    text.SetBaseStyle(base);
  }
  // Rows of the canvas with any dark pixel in [top, bottom).
  int InkRows(int top, int bottom) const {
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(canvas.GetBits()) + size_t(y) * Stride();
      for (int x = 0; x < kWidth; ++x)
        if (row[x * 3] < 128 && row[x * 3 + 1] < 128 && row[x * 3 + 2] < 128) {
          ++rows;
          break;
        }
    }
    return rows;
  }
  static size_t Stride() { return size_t((kWidth * 3 + 3) & ~3); }

  orv::test::NullApp app;
  Ruler ruler{"LiberationMono-Regular.ttf", 16};
  ORVDIBCanvas canvas{kWidth, kHeight, 24, true};
  int pitch = 0;
};

TEST_F(PrintText, PagesTakeTheWholeLinesEndingAboveTheirBottom) {
  // Ten lines of one word; each page is exactly three lines high, so the
  // third line ends on the bottom and goes to the next page.
  std::string contents;
  for (int i = 0; i < 10; ++i) contents += "line" + std::to_string(i) + "\n";
  contents.pop_back();
  ORVPrintRichText text(contents.c_str());
  UseMono(text);
  const ORVRect page(10, 10, 310, 10 + 3 * pitch);
  std::vector<int32_t> starts;
  int32_t line = 0;
  BOOL more = TRUE;
  while (more && starts.size() < 20) {
    more = text.PrintPage(&line, page, canvas.GetDrawContext());
    starts.push_back(line);
  }
  EXPECT_EQ(starts, (std::vector<int32_t>{2, 4, 6, 8, 10}));
}

TEST_F(PrintText, APageDrawsOnlyTheLinesItTook) {
  ORVPrintRichText text("first\nsecond\nthird\nfourth");
  UseMono(text);
  const ORVRect page(10, 10, 310, 10 + 3 * pitch);
  int32_t line = 0;
  EXPECT_TRUE(text.PrintPage(&line, page, canvas.GetDrawContext()));
  EXPECT_EQ(line, 2);
  EXPECT_GT(InkRows(10, 10 + pitch), 0);
  EXPECT_GT(InkRows(10 + pitch, 10 + 2 * pitch), 0);
  // "third" belongs to the next page: nothing of it here.
  EXPECT_EQ(InkRows(10 + 2 * pitch, kHeight), 0);

  // The next page starts with it at the page's top.
  PatBlt(canvas.GetDC(), 0, 0, kWidth, kHeight, WHITENESS);
  EXPECT_FALSE(text.PrintPage(&line, page, canvas.GetDrawContext()));
  EXPECT_EQ(line, 4);
  EXPECT_GT(InkRows(10, 10 + pitch), 0);
  EXPECT_GT(InkRows(10 + pitch, 10 + 2 * pitch), 0);
  EXPECT_EQ(InkRows(10 + 2 * pitch, kHeight), 0);
}

TEST_F(PrintText, ALineTallerThanThePageIsUsedUpUndrawn) {
  ORVPrintRichText text("Tall\nsmall");
  UseMono(text, 72);  // 96 pixels a line
  const ORVRect page(10, 10, 310, 60);
  int32_t line = 0;
  EXPECT_TRUE(text.PrintPage(&line, page, canvas.GetDrawContext()));
  EXPECT_EQ(line, 1);
  EXPECT_EQ(InkRows(0, kHeight), 0);
  EXPECT_FALSE(text.PrintPage(&line, page, canvas.GetDrawContext()));
  EXPECT_EQ(line, 2);
}

TEST_F(PrintText, AnEmptyFileIsOnePage) {
  ORVPrintRichText text("");
  int32_t line = 0;
  EXPECT_FALSE(text.PrintPage(&line, ORVRect(0, 0, 300, 200), canvas.GetDrawContext()));
  EXPECT_EQ(line, 1);
}

}  // namespace
