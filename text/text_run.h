// Runs and laid-out lines of a rich text.
#pragma once

#include <cstdint>
#include <vector>

#include "library/string.h"
#include "text/rich_text.h"

// One piece of text in one style. Model runs carry only text and style;
// laid-out copies carry position, size, font and extents too, and the model
// characters they stand for, so positions found in the layout map back to
// the model.
struct KZRichText::Run {
  KZString text;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  int32_t justificationExtra = 0;
  FontItem* font = nullptr;
  std::vector<int32_t> extents;  // cumulative advance through each character
  TextStyle* style = nullptr;
  Run* next = nullptr;  // owned
  int32_t modelStart = 0;   // first model character
  int32_t modelLength = 0;  // model characters covered

  int32_t Length() const { return text.Length(); }
  const char* Text() const { return text.CStrOrEmpty(); }
  char First() const { return text.Length() ? text.CStr()[0] : 0; }
  char Last() const { return text.Length() ? text.CStr()[text.Length() - 1] : 0; }
  bool EndsParagraph() const { return Last() == '\n'; }
  bool StartsWithTab() const { return First() == '\t'; }
};

struct KZRichText::Line {
  int32_t top = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  Run* runs = nullptr;  // owned copies
  Line* next = nullptr;  // owned
  int32_t Height() const { return ascent + descent; }
};
