// A page of pictures of every kind: a publication from the writer with a
// packed DIB and an internal picture in its slots, a BMP file made by
// ImageMagick, and the drawing program's Windows and enhanced metafiles
// beside it. Each image is made by its resource's kind through the real
// resource manager, drawn into its rectangle of a page-sized window, and
// the desktop's snapshot is checked at probe points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/metafile_image.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"
#include "tests/graphics/picture_fixture.h"
#include "tests/orvfile/bmp_files.h"
#include "tests/support/png_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/test_window.h"

namespace fs = std::filesystem;
using namespace picture_test;

namespace {

constexpr uint32_t kPageColour = 0x606060;  // 0xRRGGBB

LRESULT CALLBACK PageProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// ImageMagick's own decoding of a file: 0xRRGGBB pixels, rows from the top.
std::vector<uint32_t> MagickPixels(const fs::path& file, size_t count) {
  std::vector<uint8_t> rgb = orv_test::ImageMagickRgb(file.string());
  std::vector<uint32_t> out;
  for (size_t i = 0; out.size() < count && i + 3 <= rgb.size(); i += 3)
    out.push_back(uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return out;
}

using Snapshot = orv::test::PngSnapshot;


// Where an SVG point of the drawing program's picture lands in a target
// (see tests/platform/gdi/data/README.md: the picture is trimmed to its
// drawing, 9856 x 7210 units of 0.01 mm).
constexpr double kUnitsPerPixel = 2540.0 / 96, kTrim = 20 - 165 / kUnitsPerPixel;
POINT Landing(double x, double y, const ORVRect& t) {
  return POINT{LONG(t.left + (x - kTrim) * kUnitsPerPixel * t.Width() / 9856),
               LONG(t.top + (y - kTrim) * kUnitsPerPixel * t.Height() / 7210)};
}

w::Picture Quadrants() {
  w::Picture p{20, 20, 24, {}, {}};
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) p.pixels.push_back(colours[(y >= 10) * 2 + (x >= 10)]);
  return p;
}

// 16 x 12 at 8 bits: a white frame around index 1 (magenta, the key) and
// index 2 stripes.
w::Picture Framed() {
  w::Picture p{16, 12, 8, {0xFFFFFF, 0xFF00FF, 0x2080C0}, {}};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      bool frame = x == 0 || y == 0 || x == 15 || y == 11;
      p.pixels.push_back(frame ? 0 : (x % 4 == 0 ? 2 : 1));
    }
  return p;
}

TEST(PicturePage, EveryKindDrawsInItsRectangle) {
  fs::path dir = orv::test::ScratchDir("picture-page");
  // A 24 x 16 picture of four colours, written as a 24-bit BMP by ImageMagick.
  fs::path bmp = dir / "four.bmp";
  ASSERT_TRUE(orv_test::Convert("-size 12x8 xc:'#C03010' -size 12x8 xc:'#10C030' +append \\( -size 12x8 xc:'#3010C0' "
                  "-size 12x8 xc:'#F0F0F0' +append \\) -append -type TrueColor BMP3:'" + bmp.string() + "'"));
  std::vector<uint32_t> bmpPixels = MagickPixels(bmp, 24 * 16);
  ASSERT_EQ(bmpPixels.size(), 24u * 16u);
  for (const char* name : {"shapes.wmf", "shapes.emf"})
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "tests/platform/gdi/data" / name, dir / name,
                  fs::copy_options::overwrite_existing);

  PictureWorld world(Slots({{1, w::PackedDib(Quadrants())},
                            {2, w::EncodeInternalImage(w::SingleFrameImage(Framed(), true))}}));
  ORVResourceManager& manager = world.app.manager;
  auto external = [&](const fs::path& p) {
    return world.External(p.string(), ORVResourceManager::TypeFromFileName(p.string().c_str()));
  };
  int32_t dibResource = world.Internal(1, orv::restype::kImage);
  int32_t internalResource = world.Internal(2, orv::restype::kInternalImage);
  int32_t bmpResource = external(bmp);
  int32_t wmfResource = external(dir / "shapes.wmf");
  int32_t emfResource = external(dir / "shapes.emf");
  ASSERT_TRUE(dibResource && internalResource && bmpResource && wmfResource && emfResource);

  // Each rectangle of the page and the image its resource's kind makes.
  const ORVRect dibRect(10, 10, 50, 50), internalRect(60, 10, 92, 34), bmpRect(110, 10, 134, 26),
      keyedRect(150, 10, 174, 26), wmfRect(10, 120, 310, 340), emfRect(320, 120, 620, 340);
  ORVImageDrawParams stretched;
  stretched.keepAspect = 0;
  ORVImageDrawParams byIndex = stretched;
  byIndex.transparency = ORVImageDrawParams::kIndexKey;
  byIndex.paletteIndex = 1;
  ORVImageDrawParams ownSize = stretched;
  ownSize.drawMode = ORVImageDrawParams::kOwnSize;
  ORVImageDrawParams byColour = ownSize;
  byColour.transparency = ORVImageDrawParams::kColourKey;
  byColour.transparentColour = int32_t(RGB(0xF0, 0xF0, 0xF0));

  auto make = [&](int32_t resource, const ORVImageDrawParams& params, const ORVRect& rect) -> std::unique_ptr<ORVGfxImage> {
    switch (manager.GetResourceType(resource)) {
      case orv::restype::kImage: return std::make_unique<ORVDIBResourceImage>(resource, params);
      case orv::restype::kWindowsMetafile: return std::make_unique<ORVMetaFileImage>(resource, params, false, rect);
      case orv::restype::kEnhancedMetafile: return std::make_unique<ORVMetaFileImage>(resource, params, true, rect);
      case orv::restype::kInternalImage: return std::make_unique<ORVInternalImage>(resource, params);
      default: return nullptr;
    }
  };
  struct Placed {
    std::unique_ptr<ORVGfxImage> image;
    ORVRect rect;
  } placed[] = {
      {make(dibResource, stretched, dibRect), dibRect},
      {make(internalResource, byIndex, internalRect), internalRect},
      {make(bmpResource, ownSize, bmpRect), bmpRect},
      {make(bmpResource, byColour, keyedRect), keyedRect},
      {make(wmfResource, stretched, wmfRect), wmfRect},
      {make(emfResource, stretched, emfRect), emfRect},
  };

  HWND window = orv::test::MakeTestWindow("PICTURE_PAGE", PageProc, "page", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
  ASSERT_NE(window, nullptr);
  {
    ORVWindowDC dc(window);
    ORVDrawContext context(dc.Get(), nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0x60, 0x60, 0x60));
    RECT all{0, 0, 640, 480};
    FillRect(dc.Get(), &all, brush);
    DeleteObject(brush);
    for (Placed& p : placed) {
      ASSERT_NE(p.image, nullptr);
      ASSERT_TRUE(p.image->Acquire());
      EXPECT_TRUE(p.image->Draw(context, p.rect, ORVRect(0, 0, 640, 480)));
    }
  }
  fs::path png = dir / "page.png";
  ASSERT_TRUE(orv::platform::WindowManager::Get().Snapshot(png.string()));
  Snapshot snap(png);
  ASSERT_TRUE(snap.Ok());

  // The packed DIB twice its size; the internal picture twice its size with
  // its key index see-through; the BMP file at its size exactly as
  // ImageMagick decodes it, and again with its light quarter see-through.
  w::Picture quadrants = Quadrants(), framed = Framed();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(snap.At(dibRect.left + x, dibRect.top + y), quadrants.At(x / 2, y / 2)) << "DIB " << x << "," << y;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t index = framed.At(x / 2, y / 2);
      uint32_t want = index == 1 ? kPageColour : framed.palette[index];
      ASSERT_EQ(snap.At(internalRect.left + x, internalRect.top + y), want) << "internal " << x << "," << y;
    }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      uint32_t want = bmpPixels[size_t(y) * 24 + size_t(x)];
      ASSERT_EQ(snap.At(bmpRect.left + x, bmpRect.top + y), want) << "BMP " << x << "," << y;
      ASSERT_EQ(snap.At(keyedRect.left + x, keyedRect.top + y), want == 0xF0F0F0 ? kPageColour : want)
          << "keyed BMP " << x << "," << y;
    }
  EXPECT_EQ(snap.At(bmpRect.right, bmpRect.top), kPageColour);

  // The metafiles' shapes in their places, the page between them.
  for (const ORVRect& r : {wmfRect, emfRect}) {
    const struct {
      double x, y;
      uint32_t colour;
      const char* what;
    } probes[] = {{100, 70, 0xFF0000, "rectangle"},
                  {300, 80, 0x0000FF, "ellipse"},
                  {70, 180, 0x00A000, "polyline"},
                  {100, 150, kPageColour, "below the rectangle"},
                  {235, 45, kPageColour, "left of the ellipse"}};
    for (const auto& p : probes) {
      POINT d = Landing(p.x, p.y, r);
      EXPECT_EQ(snap.At(d.x, d.y), p.colour) << (&r == &wmfRect ? "WMF " : "EMF ") << p.what;
    }
    EXPECT_EQ(snap.At(r.left - 1, r.top + 50), kPageColour);
    EXPECT_EQ(snap.At(r.right + 1, r.top + 50), kPageColour);
  }
  for (Placed& p : placed) p.image->Release();
  DestroyWindow(window);
}

}  // namespace
