// A rich text in Courier New 12 pt at 96 dpi (Liberation Mono at 16
// pixels), whose advances make every position and place plain, with a few
// styles over its base.
#pragma once

#include <gtest/gtest.h>

#include "tests/text/text_fixture.h"

namespace text_test {

class MonoTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ruler.Ok());
    advance = ruler.Advance('a');
    height = ruler.Height();
    ascent = ruler.Ascent();
    UseFace("Courier New", 12);
  }
  void UseFace(const char* face, int32_t size) {
    TextStyle base(true);
    base.SetFace(face);
    base.SetSize(size);
    text.SetBaseStyle(base);
  }
  TextStyle* Coloured(COLORREF c) {
    return text.Style([&](TextStyle& s) { s.SetColour(c); });
  }

  Ruler ruler{"LiberationMono-Regular.ttf", 16};
  TestText text;
  int advance = 0, height = 0, ascent = 0;
};

}  // namespace text_test
