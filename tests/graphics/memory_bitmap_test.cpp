// Scratch colour and mask bitmaps: made, drawn through their contexts, and
// reported when the platform cannot make them.
#include "graphics/memory_bitmap.h"

#include <gtest/gtest.h>

#include "graphics_fixture.h"
#include "platform/user/user.h"

namespace {

TEST(MemoryBitmap, DrawsThroughItsContext) {
  graphics_test::TestApp app;
  ORVMemoryBitmap bitmap(nullptr, 20, 10);
  ASSERT_NE(bitmap.GetBitmap(), nullptr);
  ASSERT_NE(bitmap.GetDC(), nullptr);
  ORVDrawContext* context = bitmap.GetDrawContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(bitmap.GetDrawContext(), context);  // made once
  context->SelectPen(RGB(0, 0, 255));
  context->SelectBrush(RGB(0, 0, 255));
  context->DrawRectangle(ORVRect(0, 0, 20, 10));
  context->SelectPen(RGB(255, 0, 0));
  context->SelectBrush(RGB(255, 0, 0));
  context->DrawRectangle(ORVRect(2, 3, 6, 7));
  EXPECT_EQ(GetPixel(bitmap.GetDC(), 4, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(bitmap.GetDC(), 10, 5), RGB(0, 0, 255));
  EXPECT_TRUE(app.errors.empty());

  // Compatible with the DC given: a 1-bit memory DC gives 1-bit bitmaps.
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP one = CreateBitmap(4, 4, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, one);
  {
    ORVMemoryBitmap like(mono, 8, 8);
    BITMAP info = {};
    ASSERT_TRUE(GetObject(like.GetBitmap(), sizeof info, &info));
    EXPECT_EQ(info.bmBitsPixel, 1);
  }
  SelectObject(mono, old);
  DeleteObject(one);
  DeleteDC(mono);
}

TEST(MaskBitmap, ShapesDrawnWhiteAreOpaque) {
  graphics_test::TestApp app;
  ORVMaskBitmap mask(16, 8);
  ASSERT_NE(mask.GetBitmap(), nullptr);
  ORVDrawContext* context = mask.GetDrawContext();
  ASSERT_NE(context, nullptr);
  context->MaskRectTransparent(ORVRect(0, 0, 16, 8));
  context->SelectMaskPen(TRUE, 1, PS_SOLID);
  context->SelectMaskBrush(TRUE);
  context->DrawRectangle(ORVRect(4, 2, 8, 6));
  EXPECT_EQ(GetPixel(mask.GetDC(), 5, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mask.GetDC(), 12, 3), RGB(0, 0, 0));
  context->MaskRectTransparent(ORVRect(0, 0, 16, 8));
  EXPECT_EQ(GetPixel(mask.GetDC(), 5, 3), RGB(0, 0, 0));
  EXPECT_TRUE(app.errors.empty());
}

TEST(MemoryBitmap, FailuresAreReported) {
  graphics_test::TestApp app;
  {
    ORVMemoryBitmap huge(nullptr, 1 << 20, 1 << 20);
    EXPECT_EQ(huge.GetBitmap(), nullptr);
    EXPECT_EQ(app.errors, std::vector<int32_t>({9}));
  }
  app.errors.clear();
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  {
    // No bitmap is compatible with a deleted DC. (The layer's memory DCs
    // never fail, so error 10 has no case here.)
    ORVMemoryBitmap stale(gone, 4, 4);
    EXPECT_EQ(app.errors, std::vector<int32_t>({9}));
    EXPECT_EQ(stale.GetBitmap(), nullptr);
    ASSERT_NE(stale.GetDrawContext(), nullptr);
    stale.GetDrawContext()->DrawRectangle(ORVRect(0, 0, 4, 4));
  }
  app.errors.clear();
  {
    ORVMaskBitmap huge(1 << 20, 1 << 20);
    EXPECT_EQ(huge.GetBitmap(), nullptr);
    EXPECT_EQ(app.errors, std::vector<int32_t>({9}));
    // Drawing through it changes nothing and does not crash.
    if (ORVDrawContext* context = huge.GetDrawContext()) context->MaskRectOpaque(ORVRect(0, 0, 4, 4));
  }
}

}  // namespace
