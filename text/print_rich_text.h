// ORVPrintRichText: a text file's contents as rich text, cut into printed
// pages of whole lines.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "text/rich_text.h"

class ORVDrawContext;

class ORVPrintRichText : public KZRichText {
 public:
  // The text goes in at position 0; each "\n" ends a paragraph.
  explicit ORVPrintRichText(const char* text);

  // Lays out for the device behind context (its resolution and the
  // rectangle's width) and draws the lines from *firstLine that fit the
  // rectangle; *firstLine moves past them. Answers whether lines remain.
  BOOL PrintPage(int32_t* firstLine, const ORVRect& rect, ORVDrawContext* context);
};
