// DrawText: lines broken and placed in a rectangle, '&' prefixes,
// single-line alignment, ellipses and the height it answers.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"

using namespace orv::gdi;

namespace {

struct Line {
  std::string text;
  int underline = -1;  // index of the character after '&'
};

int LineWidth(HDC hdc, const std::string& s) {
  SIZE sz{0, 0};
  MeasureString(hdc, TextRef{s.data(), nullptr, int(s.size())}, &sz);
  return sz.cx;
}

}  // namespace

// Strips the prefixes, breaks the text into lines, then either measures them or draws them from
// the top down. Answers the height of all lines, or 0 when the DC, text, rectangle or font is
// missing. A negative length means null-terminated text.
int DrawText(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc || !rect || !text) return 0;
  FontInstance* fi = DCFont(*dc);
  if (!fi) return 0;
  std::string src = length < 0 ? std::string(text) : std::string(text, size_t(length));
  // '&' marks the next character as underlined; "&&" is an ampersand.
  std::string plain;
  // Positions in `plain`, not in `src`: "E&xit" becomes "Exit" with a mark at 1. A lone '&' at the
  // very end marks a position past the text and underlines nothing.
  std::vector<int> marks;
  for (size_t i = 0; i < src.size(); ++i) {
    if (!(format & DT_NOPREFIX) && src[i] == '&') {
      if (i + 1 < src.size() && src[i + 1] == '&') {
        plain += '&';
        ++i;
      } else {
        marks.push_back(int(plain.size()));
      }
      continue;
    }
    plain += src[i];
  }
  int lineHeight = fi->metrics.tmHeight;
  // Worked on a copy kept within range, so sums cannot overflow.
  RECT box{ClampCoord(rect->left), ClampCoord(rect->top), ClampCoord(rect->right), ClampCoord(rect->bottom)};
  int64_t maxWidth = int64_t(box.right) - box.left;
  std::vector<std::string> lines;
  // Line breaks are dropped, not turned into spaces, and DT_WORDBREAK has no effect here.
  if (format & DT_SINGLELINE) {
    std::string s;
    for (char ch : plain)
      if (ch != '\r' && ch != '\n') s += ch;
    lines.push_back(s);
  } else {
    size_t start = 0;
    // The `<=` makes empty text, or text ending in a newline, give a last empty line that counts
    // towards the height: "A\n" is two lines.
    while (start <= plain.size()) {
      size_t end = plain.find('\n', start);
      std::string para = plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      if ((format & DT_WORDBREAK) && maxWidth > 0) {
        std::string line;
        size_t p = 0;
        while (p < para.size()) {
          size_t ws = para.find(' ', p);
          std::string word = para.substr(p, ws == std::string::npos ? std::string::npos : ws - p);
          std::string candidate = line.empty() ? word : line + " " + word;
          // A line breaks just when it already holds a word, so a single word wider than the
          // rectangle stays whole. The space at the break is dropped.
          if (!line.empty() && LineWidth(hdc, candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
          } else {
            line = candidate;
          }
          if (ws == std::string::npos) break;
          p = ws + 1;
        }
        lines.push_back(line);
      } else {
        lines.push_back(para);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  int total = lineHeight * int(lines.size());
  // Draws nothing; the right and bottom edges move to fit the text while left and top stay.
  if (format & DT_CALCRECT) {
    int w = 0;
    for (auto& l : lines) w = std::max(w, LineWidth(hdc, l));
    rect->right = box.left + w;
    rect->bottom = box.top + total;
    return total;
  }
  int y = box.top;
  // Vertical placement applies to a single line alone: height 16 in a box of 40 starts 12 below
  // the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
  }
  // The positions below are top-left corners, so the DC's own alignment is set aside and put back
  // at the end.
  UINT savedAlign = dc->state.textAlign;
  dc->state.textAlign = TA_LEFT | TA_TOP;
  size_t offset = 0;
  for (auto& l : lines) {
    int w = LineWidth(hdc, l);
    int x = box.left;
    // A line wider than the box sticks out evenly: 140 in a box of 100 starts 20 left of it.
    if (format & DT_CENTER) x = ClampCoord(box.left + (maxWidth - w) / 2);
    else if (format & DT_RIGHT) x = ClampCoord(int64_t(box.right) - w);
    DrawString(hdc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, (format & DT_NOCLIP) ? nullptr : &box, TextRef{l.data(), nullptr, int(l.size())}, nullptr);
    for (int m : marks) {
      // Underline a marked character of this line, if it is on it.
      int at = m - int(offset);
      if (at < 0 || at >= int(l.size())) continue;
      // The underline spans one character, starting where the text before it ends and placed from
      // the font's ascent.
      SIZE before{0, 0}, one{0, 0};
      MeasureString(hdc, TextRef{l.data(), nullptr, at}, &before);
      MeasureString(hdc, TextRef{l.data() + at, nullptr, 1}, &one);
      RECT u{x + before.cx, y + fi->metrics.tmAscent + fi->underlinePosition, x + before.cx + one.cx,
             y + fi->metrics.tmAscent + fi->underlinePosition + fi->underlineThickness};
      HBRUSH b = CreateSolidBrush(dc->state.textColour);
      FillRect(hdc, &u, b);
      DeleteObject(b);
    }
    offset += l.size();
    y += lineHeight;
  }
  dc->state.textAlign = savedAlign;
  return total;
}
