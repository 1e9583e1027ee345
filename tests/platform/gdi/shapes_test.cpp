/*
 * Draws shapes, lines and frames on small 24-bit surfaces and reads the pixels back to see which
 * ones changed. Most tests select a pen and brush, draw, and then look at single pixels or count
 * one colour in a rectangle whose right and bottom edges are excluded. The later tests turn to
 * coordinates far beyond the surface and to null, deleted or mismatched handles, where the return
 * value matters more than the picture. Pens and brushes made by a test are normally taken out of
 * the DC before they are deleted.
 */
#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using namespace orv::gdi::test;

// Surface pixels read as 0xRRGGBB, while the RGB macro puts red in the lowest byte. RGB(0, 0, 255)
// is therefore 0xFF0000 as a COLORREF but is expected back as 0x0000FF.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kBlue = 0x0000FF;

struct ShapeCase {
  const char* name;
  int kind;  // 0 rectangle, 1 ellipse, 2 round rect, 3 polygon (diamond)
  bool nullPen;
};

// Every shape covers its box: the outline (pen, blue) lies inside the box,
// the interior takes the brush (red), and nothing outside changes.
TEST(Shapes, InteriorsAndExteriors) {
  const ShapeCase cases[] = {{"rectangle", 0, false}, {"rectangle null pen", 0, true}, {"ellipse", 1, false},
                             {"ellipse null pen", 1, true}, {"round rect", 2, false}, {"diamond", 3, false}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(64, 64, 24);
    s.Fill(kWhite);
    // PS_INSIDEFRAME keeps the full two-pixel outline within the box; a pen centred on the edge
    // could spill over and break the checks outside it.
    HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(s.dc, c.nullPen ? GetStockObject(NULL_PEN) : pen);
    HGDIOBJ oldBrush = SelectObject(s.dc, brush);
    switch (c.kind) {
      case 0: EXPECT_TRUE(Rectangle(s.dc, 10, 10, 50, 40)); break;
      case 1: EXPECT_TRUE(Ellipse(s.dc, 10, 10, 50, 40)); break;
      case 2: EXPECT_TRUE(RoundRect(s.dc, 10, 10, 50, 40, 12, 12)); break;
      case 3: {
        // A polygon has no bounding box to hold its pen in, so the points stay at least a pixel
        // inside the box the other shapes use.
        POINT p[] = {{30, 11}, {48, 25}, {30, 38}, {11, 25}};
        EXPECT_TRUE(Polygon(s.dc, p, 4));
        break;
      }
    }
    // Interior.
    EXPECT_EQ(s.Value(30, 25), kRed);
    // All 10 by 10 pixels must be red, which would reveal gaps that the single centre pixel
    // cannot.
    EXPECT_EQ(s.Count(kRed, R(25, 20, 35, 30)), 100);
    // Exterior: everything outside the box untouched.
    EXPECT_EQ(s.Count(kWhite, R(0, 0, 64, 10)), 64 * 10);
    // Row 40 is the box's excluded bottom edge, so it already belongs to the untouched area: rows
    // 40 to 63 make 24.
    EXPECT_EQ(s.Count(kWhite, R(0, 40, 64, 64)), 64 * 24);
    EXPECT_EQ(s.Count(kWhite, R(0, 0, 10, 64)), 10 * 64);
    EXPECT_EQ(s.Count(kWhite, R(50, 0, 64, 64)), 14 * 64);
    if (c.kind == 1 || c.kind == 3) {
      // Corners of the box lie outside the curve.
      EXPECT_EQ(s.Value(11, 11), kWhite);
      EXPECT_EQ(s.Value(48, 38), kWhite);
    }
    if (c.kind == 0 && !c.nullPen) {
      EXPECT_EQ(s.Value(10, 25), kBlue);
      // The right edge, 50, is excluded, so the outline's last column is 49; likewise its last row
      // is 39.
      EXPECT_EQ(s.Value(49, 25), kBlue);
      EXPECT_EQ(s.Value(30, 39), kBlue);
    }
    if (c.kind == 0 && c.nullPen) {
      // Without a pen the fill stops one pixel short right and bottom.
      EXPECT_EQ(s.Value(48, 38), kRed);
      EXPECT_EQ(s.Value(49, 25), kWhite);
      EXPECT_EQ(s.Value(30, 39), kWhite);
    }
    // The old objects go back before the deletes, so neither the pen nor the brush is still
    // selected.
    SelectObject(s.dc, oldPen);
    SelectObject(s.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
}

TEST(Shapes, NullBrushLeavesTheInteriorAndFrameRectDrawsOnlyTheBorder) {
  Surface s(40, 40, 24);
  s.Fill(kWhite);
  SelectObject(s.dc, GetStockObject(NULL_BRUSH));
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  Rectangle(s.dc, 5, 5, 35, 35);
  EXPECT_EQ(s.Value(5, 20), kBlack);
  EXPECT_EQ(s.Value(34, 20), kBlack);
  // The outline takes pixels 5 and 34 in each direction, which leaves 6 to 33, or 28 a side,
  // untouched.
  EXPECT_EQ(s.Count(kWhite, R(6, 6, 34, 34)), 28 * 28);

  // Wipes the rectangle's outline, so the counts below depend on FrameRect alone.
  s.Fill(kWhite);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{5, 5, 35, 35};
  // FrameRect paints its one-pixel border with the brush it is given; the null brush and black pen
  // still selected play no part.
  FrameRect(s.dc, &r, red);
  EXPECT_EQ(s.Value(5, 5), kRed);
  EXPECT_EQ(s.Value(34, 34), kRed);
  EXPECT_EQ(s.Value(35, 35), kWhite);
  EXPECT_EQ(s.Count(kWhite, R(6, 6, 34, 34)), 28 * 28);
  DeleteObject(red);
}

TEST(Shapes, LinesExcludeTheirEndPointAndDashesLeaveGaps) {
  Surface s(40, 10, 24);
  s.Fill(kWhite);
  MoveToEx(s.dc, 0, 2, nullptr);
  LineTo(s.dc, 30, 2);
  // Pixels 0 to 29 are drawn, 30 in all.
  EXPECT_EQ(s.Count(kBlack, R(0, 2, 40, 3)), 30);
  EXPECT_EQ(s.Value(30, 2), kWhite);
  POINT pos;
  GetCurrentPositionEx(s.dc, &pos);
  // The position still moves to the undrawn end point, so a following LineTo would start there and
  // joined lines have no gap.
  EXPECT_EQ(pos.x, 30);

  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  SelectObject(s.dc, dash);
  // In transparent mode the gaps keep what was there instead of taking the background colour.
  SetBkMode(s.dc, TRANSPARENT);
  MoveToEx(s.dc, 0, 5, nullptr);
  LineTo(s.dc, 40, 5);
  int black = s.Count(kBlack, R(0, 5, 40, 6));
  // The bounds are loose on purpose: they rule out an empty or solid line without fixing the dash
  // lengths.
  EXPECT_GT(black, 10);
  EXPECT_LT(black, 40);
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dash);
}

TEST(Shapes, HugeCoordinatesAreClipped) {
  Surface s(20, 20, 24);
  SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
  // The box is 4,000,000,000 wide, more than a 32-bit int can hold, so right minus left would
  // overflow in plain int arithmetic.
  EXPECT_TRUE(Ellipse(s.dc, -2000000000, -2000000000, 2000000000, 2000000000));
  POINT p[] = {{-2000000000, -5}, {2000000000, 10}, {0, 2000000000}};
  EXPECT_TRUE(Polygon(s.dc, p, 3));
  MoveToEx(s.dc, -2000000000, 3, nullptr);
  EXPECT_TRUE(LineTo(s.dc, 2000000000, 3));
  RECT r{-2000000000, -2000000000, 2000000000, 2000000000};
  EXPECT_TRUE(FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  // The white fill comes last, so this pixel shows that a huge rectangle still reaches the
  // surface; the shapes before it are judged by their return values.
  EXPECT_EQ(s.Value(10, 10), kWhite);
  // The surface is 20 wide, so 25 lies past its right edge and -1 before its left.
  EXPECT_EQ(SetPixel(s.dc, 25, 3, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(SetPixel(s.dc, -1, 3, RGB(0, 0, 0)), CLR_INVALID);
}

TEST(Shapes, StaleAndNullHandlesFailQuietly) {
  Surface s(8, 8, 24);
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b));
  RECT r{0, 0, 8, 8};
  // The handle b was deleted above, and using it must report failure through the normal return
  // value.
  EXPECT_EQ(FillRect(s.dc, &r, b), 0);
  EXPECT_EQ(FillRect(nullptr, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(SelectObject(s.dc, b), nullptr);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_FALSE(Rectangle(nullptr, 0, 0, 4, 4));
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(DeleteDC(gone));
  EXPECT_FALSE(PatBlt(gone, 0, 0, 1, 1, BLACKNESS));
  // A pen deleted while selected: the DC draws with the default pen.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(s.dc, pen);
  DeleteObject(pen);
  // A white ground makes the black of the default pen visible, and red would show that the deleted
  // pen was still in use.
  s.Fill(kWhite);
  MoveToEx(s.dc, 0, 1, nullptr);
  EXPECT_TRUE(LineTo(s.dc, 8, 1));
  EXPECT_EQ(s.Value(3, 1), kBlack);
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_PEN)), DWORD(OBJ_PEN));
  EXPECT_EQ(GetObjectType(s.dc), DWORD(OBJ_MEMDC));
  // A DC and a pen have been created since b was deleted; that must not make the old handle look
  // valid again.
  EXPECT_EQ(GetObjectType(b), 0u);
  // A DC is never taken for a drawing object, nor the other way round.
  HBRUSH first = CreateSolidBrush(RGB(9, 9, 9));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(s.dc)));
  // Checked after the refused delete, so a call that removed the wrong object would show up here.
  EXPECT_EQ(GetObjectType(first), DWORD(OBJ_BRUSH));
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(first)));
  DeleteObject(first);
}

}  // namespace
