// Windows and enhanced metafiles: handles, the records onto a DIB-section
// DC, damaged records skipped, enumeration with edited copies, and files
// written by a real drawing program.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/gdi/gdi_object.h"
#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/gdi/metafile_builder.h"

using namespace orv::gdi::test;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00A000, kGrey = 0x808080;

HMETAFILE Wmf(const std::vector<uint8_t>& b) { return SetMetaFileBitsEx(UINT(b.size()), b.data()); }
HENHMETAFILE Emf(const std::vector<uint8_t>& b) { return SetEnhMetaFileBits(UINT(b.size()), b.data()); }

// Plays onto a grey 100x100 surface; the surface is handed back.
void PlayWmf(Surface& s, const std::vector<uint8_t>& bytes) {
  s.Fill(kGrey);
  HMETAFILE m = Wmf(bytes);
  ASSERT_NE(m, nullptr);
  // Clip and mapping changes of the metafile stay on the DC, as they do
  // for every player: each case starts afresh.
  SaveDC(s.dc);
  PlayMetaFile(s.dc, m);
  RestoreDC(s.dc, -1);
  DeleteMetaFile(m);
}
void PlayEmf(Surface& s, const std::vector<uint8_t>& bytes) {
  s.Fill(kGrey);
  HENHMETAFILE m = Emf(bytes);
  ASSERT_NE(m, nullptr);
  RECT r{0, 0, s.width, s.height};
  PlayEnhMetaFile(s.dc, m, &r);
  DeleteEnhMetaFile(m);
}

std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/platform/gdi/data/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

size_t ObjectCount() {
  size_t n = 0;
  orv::gdi::Objects().ForEach([&](HGDIOBJ, const orv::gdi::GdiObject&) { ++n; });
  return n;
}

struct Probe {
  int x, y;
  uint32_t colour;
};

struct ShapeCase {
  const char* name;
  std::function<void(WmfBuilder&)> records;
  std::vector<Probe> probes;
};

// Red brush in slot 0, null pen in slot 1, both selected.
WmfBuilder RedFill() {
  WmfBuilder b;
  b.Brush(BS_SOLID, Ref(255, 0, 0)).Select(0).Pen(PS_NULL, 0, 0).Select(1);
  return b;
}

std::vector<uint8_t> DibParams(std::initializer_list<int> words, const std::vector<uint8_t>& dib) {
  std::vector<uint8_t> p;
  for (int w : words) Put16(p, uint16_t(w));
  p.insert(p.end(), dib.begin(), dib.end());
  return p;
}

// The bits of a float, as records store them.
int64_t FloatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// A 2x2 picture: red, green over blue, white (rows from the top).
std::vector<uint8_t> Quad() { return PackedDib(2, 2, 24, {kRed, kGreen, kBlue, kWhite}); }

}  // namespace

TEST(Metafile, HandlesKeepTheirBytesAndRefuseBadHeaders) {
  std::vector<uint8_t> bytes = RedFill().Rect(0, 0, 10, 10).Finish();
  HMETAFILE m = Wmf(bytes);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(GetMetaFileBitsEx(m, 0, nullptr), bytes.size());
  std::vector<uint8_t> back(bytes.size());
  EXPECT_EQ(GetMetaFileBitsEx(m, UINT(back.size()), back.data()), bytes.size());
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(GetMetaFileBitsEx(m, 4, back.data()), 0u);
  EXPECT_TRUE(DeleteMetaFile(m));
  Surface s(10, 10, 24);
  EXPECT_FALSE(PlayMetaFile(s.dc, m));  // gone
  EXPECT_FALSE(DeleteMetaFile(m));

  std::vector<uint8_t> wrongHeader = bytes;
  wrongHeader[2] = 8;  // header words must be 9
  EXPECT_EQ(Wmf(wrongHeader), nullptr);
  EXPECT_EQ(SetMetaFileBitsEx(10, bytes.data()), nullptr);

  std::vector<uint8_t> e = EmfBuilder(10, 10).Rect(0, 0, 5, 5).Finish();
  HENHMETAFILE em = Emf(e);
  ASSERT_NE(em, nullptr);
  ENHMETAHEADER h{};
  EXPECT_EQ(GetEnhMetaFileHeader(em, 100, &h), 100u);
  EXPECT_EQ(h.rclBounds.right, 9);
  EXPECT_EQ(h.rclFrame.right, 1000);
  EXPECT_EQ(h.nBytes, e.size());
  EXPECT_EQ(GetEnhMetaFileBits(em, 0, nullptr), e.size());
  EXPECT_FALSE(DeleteMetaFile(reinterpret_cast<HMETAFILE>(em)));  // not a Windows metafile
  EXPECT_TRUE(DeleteEnhMetaFile(em));
  std::vector<uint8_t> badSignature = e;
  badSignature[40] ^= 1;
  EXPECT_EQ(Emf(badSignature), nullptr);
  EXPECT_EQ(SetEnhMetaFileBits(60, e.data()), nullptr);
}

TEST(Metafile, WindowsRecordsDrawTheirShapes) {
  std::vector<uint8_t> dib = Quad();
  const std::vector<ShapeCase> cases = {
      // Without a pen a filled shape loses its right and bottom edge.
      {"rectangle", [](WmfBuilder& b) { b.Rect(10, 10, 30, 40); }, {{10, 10, kRed}, {28, 38, kRed}, {29, 20, kGrey}, {20, 39, kGrey}}},
      {"ellipse", [](WmfBuilder& b) { b.Words(META_ELLIPSE, {60, 60, 20, 20}); }, {{40, 40, kRed}, {21, 21, kGrey}, {57, 40, kRed}}},
      {"round rectangle", [](WmfBuilder& b) { b.Words(META_ROUNDRECT, {20, 20, 60, 60, 10, 10}); },
       {{35, 35, kRed}, {10, 10, kGrey}, {35, 11, kRed}}},
      {"polygon", [](WmfBuilder& b) { b.Words(META_POLYGON, {3, 10, 10, 90, 10, 10, 90}); },
       {{20, 20, kRed}, {80, 80, kGrey}}},
      {"poly-polygon", [](WmfBuilder& b) { b.Words(META_POLYPOLYGON, {2, 4, 4, 0, 0, 20, 0, 20, 20, 0, 20, 50, 50, 70, 50, 70, 70, 50, 70}); },
       {{10, 10, kRed}, {60, 60, kRed}, {35, 35, kGrey}}},
      {"pie", [](WmfBuilder& b) { b.Words(META_PIE, {0, 50, 50, 100, 100, 100, 0, 0}); },
       {{70, 30, kRed}, {30, 70, kGrey}}},
      {"chord", [](WmfBuilder& b) { b.Words(META_CHORD, {0, 50, 50, 100, 100, 100, 0, 0}); },
       {{80, 20, kRed}, {50, 50, kGrey}}},
      {"line", [](WmfBuilder& b) { b.Pen(PS_SOLID, 1, Ref(0, 0, 255)).Select(2).Words(META_MOVETO, {50, 5}).Words(META_LINETO, {50, 95}); },
       {{20, 50, kBlue}, {20, 51, kGrey}, {96, 50, kGrey}}},
      {"polyline", [](WmfBuilder& b) { b.Pen(PS_SOLID, 1, Ref(0, 0, 255)).Select(2).Words(META_POLYLINE, {2, 5, 30, 95, 30}); },
       {{50, 30, kBlue}, {50, 31, kGrey}}},
      {"pixel", [](WmfBuilder& b) { b.Words(META_SETPIXEL, {0, 0x00FF, 7, 6}); }, {{6, 7, kBlue}, {7, 7, kGrey}}},
      {"pattern fill", [](WmfBuilder& b) { b.Words(META_PATBLT, {0x0021, 0x00F0, 10, 10, 5, 5}); },
       {{5, 5, kRed}, {14, 14, kRed}, {15, 15, kGrey}}},
      {"stretched DIB", [&](WmfBuilder& b) { b.Bytes(META_STRETCHDIB, DibParams({0x0020, 0x00CC, DIB_RGB_COLORS, 2, 2, 0, 0, 40, 40, 10, 10}, dib)); },
       {{15, 15, kRed}, {45, 15, kGreen}, {15, 45, kBlue}, {45, 45, kWhite}, {51, 51, kGrey}}},
      {"DIB stretch-blit", [&](WmfBuilder& b) { b.Bytes(META_DIBSTRETCHBLT, DibParams({0x0020, 0x00CC, 1, 1, 1, 1, 20, 20, 0, 0}, dib)); },
       {{10, 10, kGreen}, {21, 10, kGrey}}},
      {"DIB blit", [&](WmfBuilder& b) { b.Bytes(META_DIBBITBLT, DibParams({0x0020, 0x00CC, 0, 0, 2, 2, 3, 3}, dib)); },
       {{3, 3, kRed}, {4, 4, kWhite}, {5, 5, kGrey}}},
      {"DIB to device", [&](WmfBuilder& b) { b.Bytes(META_SETDIBTODEV, DibParams({DIB_RGB_COLORS, 2, 0, 0, 0, 2, 2, 8, 8}, dib)); },
       {{8, 8, kRed}, {9, 9, kWhite}, {10, 10, kGrey}}},
      {"DIB pattern brush", [&](WmfBuilder& b) {
         b.Bytes(META_DIBCREATEPATTERNBRUSH, DibParams({5 /* BS_DIBPATTERN */, DIB_RGB_COLORS}, dib)).Select(2).Rect(0, 0, 5, 5);
       },
       {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {3, 3, kWhite}, {4, 4, kGrey}}},
      {"region fill", [](WmfBuilder& b) {
         // One scan from y 10 to 20 with x from 30 to 40.
         b.Words(META_CREATEREGION, {0, 6, 0, 0, 0, 1, 0, 30, 10, 40, 20, 2, 10, 20, 30, 40, 2}).Words(META_FILLREGION, {2, 0});
       },
       {{30, 10, kRed}, {39, 19, kRed}, {40, 15, kGrey}, {35, 20, kGrey}}},
      {"clip rectangle", [](WmfBuilder& b) { b.Words(META_INTERSECTCLIPRECT, {50, 50, 0, 0}).Rect(0, 0, 100, 100); },
       {{49, 49, kRed}, {50, 10, kGrey}, {10, 50, kGrey}}},
      {"excluded rectangle", [](WmfBuilder& b) { b.Words(META_EXCLUDECLIPRECT, {50, 50, 0, 0}).Rect(0, 0, 100, 100); },
       {{49, 49, kGrey}, {50, 10, kRed}}},
      {"restored brush", [](WmfBuilder& b) {
         b.Words(META_SAVEDC, {}).Brush(BS_SOLID, Ref(0, 0, 255)).Select(2).Words(META_RESTOREDC, {uint16_t(-1)}).Rect(0, 0, 10, 10);
       },
       {{5, 5, kRed}}},
  };
  Surface s(100, 100, 24);
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    WmfBuilder b = RedFill();
    c.records(b);
    PlayWmf(s, b.Finish());
    for (const Probe& p : c.probes) EXPECT_EQ(s.Value(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
}

TEST(Metafile, WindowsTextIsDrawnAtItsPoint) {
  Surface s(100, 40, 24);
  std::vector<uint8_t> text = {'M', 'M', 'M'};
  WmfBuilder b;
  b.Words(META_SETTEXTCOLOR, {0, 0x00FF}).Words(META_SETBKMODE, {TRANSPARENT});
  std::vector<uint8_t> p;
  Put16(p, 3);
  p.insert(p.end(), text.begin(), text.end());
  p.push_back(0);
  Put16(p, 10);  // y
  Put16(p, 20);  // x
  b.Bytes(META_TEXTOUT, p);
  PlayWmf(s, b.Finish());
  EXPECT_GT(s.Count(kBlue, RECT{20, 10, 100, 40}), 20);
  EXPECT_EQ(s.Count(kBlue, RECT{0, 0, 20, 40}), 0);
  EXPECT_EQ(s.Count(kBlue, RECT{0, 0, 100, 10}), 0);
}

TEST(Metafile, EnhancedRecordsDrawTheirShapes) {
  std::vector<uint8_t> dib = Quad();
  uint32_t dibHeader = 40, dibBits = uint32_t(dib.size()) - 40;
  auto withDib = [&](std::vector<uint8_t> fixed) {
    fixed.insert(fixed.end(), dib.begin(), dib.end());
    return fixed;
  };
  auto words = [](std::initializer_list<int64_t> v) {
    std::vector<uint8_t> b;
    for (int64_t x : v) Put32(b, uint32_t(x));
    return b;
  };
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> records;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"rectangle", [](EmfBuilder& b) { b.Rect(10, 10, 30, 40); }, {{10, 10, kRed}, {28, 38, kRed}, {29, 20, kGrey}}},
      {"ellipse", [](EmfBuilder& b) { b.Record(EMR_ELLIPSE, {20, 20, 60, 60}); }, {{40, 40, kRed}, {21, 21, kGrey}}},
      {"polygon", [](EmfBuilder& b) { b.Record(EMR_POLYGON, {0, 0, 0, 0, 3, 10, 10, 90, 10, 10, 90}); },
       {{20, 20, kRed}, {80, 80, kGrey}}},
      {"16-bit polygon", [](EmfBuilder& b) { b.Record(EMR_POLYGON16, {0, 0, 0, 0, 3, 10 | 10 << 16, 90 | 10 << 16, 10 | 90 << 16}); },
       {{20, 20, kRed}, {80, 80, kGrey}}},
      {"16-bit poly-polygon", [](EmfBuilder& b) {
         b.Record(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 8, 4, 4, 0, 20, 20 | 20 << 16, 20 << 16, 50 | 50 << 16, 70 | 50 << 16, 70 | 70 << 16, 50 | 70 << 16});
       },
       {{10, 10, kRed}, {60, 60, kRed}, {35, 35, kGrey}}},
      {"line", [](EmfBuilder& b) { b.Select(ENHMETA_STOCK_OBJECT | BLACK_PEN).Record(EMR_MOVETOEX, {5, 50}).Record(EMR_LINETO, {95, 50}); },
       {{20, 50, 0}, {20, 51, kGrey}}},
      {"16-bit polyline", [](EmfBuilder& b) { b.Select(ENHMETA_STOCK_OBJECT | BLACK_PEN).Record(EMR_POLYLINE16, {0, 0, 0, 0, 2, 5 | 30 << 16, 95 | 30 << 16}); },
       {{50, 30, 0}, {50, 31, kGrey}}},
      {"stock brush", [](EmfBuilder& b) { b.Select(ENHMETA_STOCK_OBJECT | BLACK_BRUSH).Rect(0, 0, 10, 10); }, {{5, 5, 0}}},
      {"pixel", [](EmfBuilder& b) { b.Record(EMR_SETPIXELV, {6, 7, Ref(0, 0, 255)}); }, {{6, 7, kBlue}, {7, 7, kGrey}}},
      {"stretched DIB", [&](EmfBuilder& b) {
         b.Bytes(EMR_STRETCHDIBITS, withDib(words({0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, dibHeader, 80 + dibHeader, dibBits, DIB_RGB_COLORS, SRCCOPY, 40, 40})));
       },
       {{15, 15, kRed}, {45, 15, kGreen}, {15, 45, kBlue}, {45, 45, kWhite}, {51, 51, kGrey}}},
      {"stretch-blit", [&](EmfBuilder& b) {
         std::vector<uint8_t> f = words({0, 0, 0, 0, 0, 0, 20, 20, SRCCOPY, 1, 1});
         std::vector<uint8_t> rest = words({0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, DIB_RGB_COLORS, 108, dibHeader, 108 + dibHeader, dibBits, 1, 1});
         f.insert(f.end(), rest.begin(), rest.end());
         b.Bytes(EMR_STRETCHBLT, withDib(f));
       },
       {{10, 10, kGreen}, {21, 10, kGrey}}},
      {"blit without source", [&](EmfBuilder& b) {
         std::vector<uint8_t> f = words({0, 0, 0, 0, 5, 5, 10, 10, PATCOPY, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 0, 0, 0, 0});
         b.Bytes(EMR_BITBLT, f);
       },
       {{5, 5, kRed}, {14, 14, kRed}, {15, 15, kGrey}}},
      {"DIB to device", [&](EmfBuilder& b) {
         b.Bytes(EMR_SETDIBITSTODEVICE, withDib(words({0, 0, 0, 0, 8, 8, 0, 0, 2, 2, 76, dibHeader, 76 + dibHeader, dibBits, DIB_RGB_COLORS, 0, 2})));
       },
       {{8, 8, kRed}, {9, 9, kWhite}, {10, 10, kGrey}}},
      {"DIB pattern brush", [&](EmfBuilder& b) {
         b.Bytes(EMR_CREATEDIBPATTERNBRUSHPT, withDib(words({3, DIB_RGB_COLORS, 32, dibHeader, 32 + dibHeader, dibBits}))).Select(3).Rect(0, 0, 4, 4);
       },
       {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {4, 4, kGrey}}},
      {"clip rectangle", [](EmfBuilder& b) { b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 50, 50}).Rect(0, 0, 100, 100); },
       {{49, 49, kRed}, {50, 10, kGrey}}},
      {"excluded rectangle", [](EmfBuilder& b) { b.Record(EMR_EXCLUDECLIPRECT, {0, 0, 50, 50}).Rect(0, 0, 100, 100); },
       {{49, 49, kGrey}, {50, 10, kRed}}},
      {"clip region", [](EmfBuilder& b) {
         b.Record(EMR_EXTSELECTCLIPRGN, {64, RGN_COPY, 32, 1, 2, 32, 0, 0, 100, 100, 0, 0, 10, 10, 90, 90, 100, 100}).Rect(0, 0, 100, 100);
       },
       {{5, 5, kRed}, {50, 50, kGrey}, {95, 95, kRed}}},
      {"restored brush", [](EmfBuilder& b) {
         b.Record(EMR_SAVEDC, {}).Brush(3, BS_SOLID, Ref(0, 0, 255)).Select(3).Record(EMR_RESTOREDC, {-1}).Rect(0, 0, 10, 10);
       },
       {{5, 5, kRed}}},
      {"pie", [](EmfBuilder& b) { b.Record(EMR_PIE, {0, 0, 100, 100, 100, 50, 50, 0}); }, {{70, 30, kRed}, {30, 70, kGrey}}},
      {"filled path", [](EmfBuilder& b) {
         b.Record(EMR_BEGINPATH, {}).Record(EMR_MOVETOEX, {10, 10}).Record(EMR_LINETO, {60, 10}).Record(EMR_LINETO, {10, 60});
         b.Record(EMR_CLOSEFIGURE, {}).Record(EMR_ENDPATH, {}).Record(EMR_FILLPATH, {0, 0, 0, 0});
       },
       {{20, 20, kRed}, {50, 50, kGrey}}},
      {"clip path", [](EmfBuilder& b) {
         b.Record(EMR_BEGINPATH, {}).Record(EMR_ELLIPSE, {0, 0, 60, 60}).Record(EMR_ENDPATH, {});
         b.Record(EMR_SELECTCLIPPATH, {RGN_COPY}).Rect(0, 0, 100, 100);
       },
       {{30, 30, kRed}, {3, 3, kGrey}, {70, 70, kGrey}}},
      {"region fill", [](EmfBuilder& b) {
         b.Record(EMR_FILLRGN, {0, 0, 0, 0, 48, 1, 32, 1, 1, 16, 10, 10, 20, 20, 10, 10, 20, 20});
       },
       {{10, 10, kRed}, {19, 19, kRed}, {20, 15, kGrey}}},
      {"poly-draw", [](EmfBuilder& b) {
         // Move, two lines, close: a filled triangle needs a path, so the
         // figure is stroked with the stock black pen.
         b.Select(ENHMETA_STOCK_OBJECT | BLACK_PEN);
         b.Record(EMR_POLYDRAW16, {0, 0, 0, 0, 3, 10 | 50 << 16, 90 | 50 << 16, 90 | 60 << 16, PT_MOVETO | PT_LINETO << 8 | PT_LINETO << 16});
       },
       {{50, 50, 0}, {90, 55, 0}, {50, 55, kGrey}}},
      {"world transform", [](EmfBuilder& b) {
         b.Record(EMR_SETWORLDTRANSFORM, {FloatBits(1), 0, 0, FloatBits(1), FloatBits(30), 0}).Rect(0, 0, 20, 20);
       },
       {{35, 5, kRed}, {5, 5, kGrey}}},
      {"scaled world", [](EmfBuilder& b) {
         b.Record(EMR_MODIFYWORLDTRANSFORM, {FloatBits(2), 0, 0, FloatBits(2), 0, 0, MWT_LEFTMULTIPLY}).Rect(0, 0, 20, 20);
       },
       {{35, 35, kRed}, {45, 45, kGrey}}},
      {"isotropic page", [](EmfBuilder& b) {
         b.Record(EMR_SETMAPMODE, {MM_ISOTROPIC}).Record(EMR_SETWINDOWEXTEX, {200, 100}).Record(EMR_SETVIEWPORTEXTEX, {100, 100}).Rect(0, 0, 100, 100);
       },
       {{45, 45, kRed}, {45, 55, kGrey}, {55, 45, kGrey}}},
      {"restored mapping", [](EmfBuilder& b) {
         b.Record(EMR_SAVEDC, {})
             .Record(EMR_SETWORLDTRANSFORM, {FloatBits(1), 0, 0, FloatBits(1), FloatBits(50), 0})
             .Record(EMR_RESTOREDC, {-1})
             .Rect(0, 0, 10, 10);
       },
       {{5, 5, kRed}, {55, 5, kGrey}}},
  };
  Surface s(100, 100, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder b(100, 100);
    b.Brush(1, BS_SOLID, Ref(255, 0, 0)).Select(1).Select(ENHMETA_STOCK_OBJECT | NULL_PEN);
    c.records(b);
    PlayEmf(s, b.Finish());
    for (const Probe& p : c.probes) EXPECT_EQ(s.Value(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
}

TEST(Metafile, EnhancedTextIsDrawnAtItsPoint) {
  Surface s(100, 40, 24);
  std::vector<uint8_t> p;
  for (int64_t v : {0, 0, 0, 0, GM_COMPATIBLE, 0, 0, 20, 10, 3, 76, 0, 0, 0, 0, 0, 0}) Put32(p, uint32_t(v));
  for (char c : {'M', 'M', 'M', '\0'}) Put16(p, uint16_t(c));
  EmfBuilder b(100, 40);
  b.Record(EMR_SETTEXTCOLOR, {Ref(0, 0, 255)}).Record(EMR_SETBKMODE, {TRANSPARENT}).Bytes(EMR_EXTTEXTOUTW, p);
  PlayEmf(s, b.Finish());
  EXPECT_GT(s.Count(kBlue, RECT{20, 10, 100, 40}), 20);
  EXPECT_EQ(s.Count(kBlue, RECT{0, 0, 20, 40}), 0);
  EXPECT_EQ(s.Count(kBlue, RECT{0, 0, 100, 10}), 0);
}

// The frame of an enhanced metafile lands on the rectangle it is played
// into, scaled and moved, as does its own page mapping.
TEST(Metafile, EnhancedFrameMapsOntoTheTarget) {
  std::vector<uint8_t> bytes =
      EmfBuilder(50, 50).Brush(1, BS_SOLID, Ref(255, 0, 0)).Select(1).Select(ENHMETA_STOCK_OBJECT | NULL_PEN).Rect(0, 0, 25, 25).Finish();
  Surface s(200, 200, 24);
  s.Fill(kGrey);
  HENHMETAFILE m = Emf(bytes);
  RECT r{20, 40, 120, 140};  // twice the frame's size
  ASSERT_TRUE(PlayEnhMetaFile(s.dc, m, &r));
  EXPECT_EQ(s.Value(20, 40), kRed);
  EXPECT_EQ(s.Value(67, 87), kRed);
  EXPECT_EQ(s.Value(71, 91), kGrey);
  EXPECT_EQ(s.Value(19, 60), kGrey);

  // An anisotropic page of 10 units a pixel inside the same frame.
  s.Fill(kGrey);
  std::vector<uint8_t> paged = EmfBuilder(50, 50)
                                   .Brush(1, BS_SOLID, Ref(255, 0, 0))
                                   .Select(1)
                                   .Select(ENHMETA_STOCK_OBJECT | NULL_PEN)
                                   .Record(EMR_SETMAPMODE, {MM_ANISOTROPIC})
                                   .Record(EMR_SETWINDOWEXTEX, {500, 500})
                                   .Record(EMR_SETVIEWPORTEXTEX, {50, 50})
                                   .Rect(250, 250, 500, 500)
                                   .Finish();
  HENHMETAFILE pm = Emf(paged);
  RECT full{0, 0, 100, 100};
  ASSERT_TRUE(PlayEnhMetaFile(s.dc, pm, &full));
  EXPECT_EQ(s.Value(55, 55), kRed);
  EXPECT_EQ(s.Value(45, 45), kGrey);
  // The DC's own mapping is as it was.
  EXPECT_EQ(GetMapMode(s.dc), MM_TEXT);
  DeleteEnhMetaFile(m);
  DeleteEnhMetaFile(pm);
}

TEST(Metafile, PlayingLeavesTheDcAndTheObjectTableAsTheyWere) {
  Surface s(20, 20, 24);
  HGDIOBJ pen = GetCurrentObject(s.dc, OBJ_PEN), brush = GetCurrentObject(s.dc, OBJ_BRUSH);
  size_t before = ObjectCount();
  HMETAFILE m = Wmf(RedFill().Words(META_SAVEDC, {}).Words(META_SAVEDC, {}).Rect(0, 0, 5, 5).Finish());
  HENHMETAFILE e = Emf(EmfBuilder(20, 20).Brush(1, BS_SOLID, 0).Select(1).Record(EMR_SAVEDC, {}).Rect(0, 0, 5, 5).Finish());
  size_t withMetafiles = ObjectCount();
  RECT r{0, 0, 20, 20};
  int level = SaveDC(s.dc);
  RestoreDC(s.dc, -1);
  EXPECT_TRUE(PlayMetaFile(s.dc, m));
  EXPECT_TRUE(PlayEnhMetaFile(s.dc, e, &r));
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BRUSH), brush);
  EXPECT_EQ(ObjectCount(), withMetafiles);
  EXPECT_EQ(before, withMetafiles);
  // Unbalanced saves of the metafiles were undone.
  EXPECT_EQ(SaveDC(s.dc), level);
  RestoreDC(s.dc, -1);
  // A RestoreDC past the metafile's own saves does not reach the caller's.
  SaveDC(s.dc);
  SetTextColor(s.dc, Ref(1, 2, 3));
  HMETAFILE deep = Wmf(WmfBuilder().Words(META_RESTOREDC, {uint16_t(-1)}).Finish());
  PlayMetaFile(s.dc, deep);
  EXPECT_EQ(GetTextColor(s.dc), Ref(1, 2, 3));
  RestoreDC(s.dc, -1);
  DeleteMetaFile(m);
  DeleteMetaFile(deep);
  DeleteEnhMetaFile(e);
}

namespace {

// Plays each record; at the background-colour record notes how deep the
// DC's saved states go.
int CALLBACK NoteDepthWindows(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
  PlayMetaFileRecord(dc, table, record, UINT(objects));
  WORD function;
  std::memcpy(&function, reinterpret_cast<uint8_t*>(record) + 4, 2);
  if (function == META_SETBKCOLOR) {
    *reinterpret_cast<int*>(data) = SaveDC(dc) - 1;
    RestoreDC(dc, -1);
  }
  return 1;
}
int CALLBACK NoteDepthEnhanced(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  PlayEnhMetaFileRecord(dc, table, record, UINT(handles));
  if (record->iType == EMR_SETBKCOLOR) {
    *reinterpret_cast<int*>(data) = SaveDC(dc) - 1;
    RestoreDC(dc, -1);
  }
  return 1;
}

}  // namespace

// Each save copies the DC's whole state: a metafile of nothing but saves
// gets a bounded number of them, and all are undone at the end.
TEST(Metafile, SavesAreBoundedAndUndone) {
  constexpr int kSaves = 5000;
  Surface s(20, 20, 24);
  int base = SaveDC(s.dc);
  RestoreDC(s.dc, -1);
  WmfBuilder w;
  EmfBuilder e(20, 20);
  for (int i = 0; i < kSaves; ++i) {
    w.Words(META_SAVEDC, {});
    e.Record(EMR_SAVEDC, {});
  }
  w.Words(META_SETBKCOLOR, {0, 0});
  e.Record(EMR_SETBKCOLOR, {0});
  HMETAFILE m = Wmf(w.Finish());
  HENHMETAFILE em = Emf(e.Finish());
  int depth = 0;
  EXPECT_TRUE(EnumMetaFile(s.dc, m, NoteDepthWindows, LPARAM(&depth)));
  EXPECT_GT(depth, base + 100);
  EXPECT_LE(depth, base + 1100);
  EXPECT_EQ(SaveDC(s.dc), base);
  RestoreDC(s.dc, -1);
  depth = 0;
  RECT r{0, 0, 20, 20};
  EXPECT_TRUE(EnumEnhMetaFile(s.dc, em, NoteDepthEnhanced, &depth, &r));
  EXPECT_GT(depth, base + 100);
  EXPECT_LE(depth, base + 1100);
  EXPECT_EQ(SaveDC(s.dc), base);
  RestoreDC(s.dc, -1);
  DeleteMetaFile(m);
  DeleteEnhMetaFile(em);
}

// Damaged records are skipped without drawing and never read past the
// bytes (the sanitizer build checks the reads).
TEST(Metafile, DamagedWindowsRecordsAreSkipped) {
  std::vector<uint8_t> lyingDib = Quad();
  Patch32(lyingDib, 4, 100000);  // wider than the bits
  std::vector<uint8_t> tooManyColours = PackedDib(2, 2, 8, {0, 1, 1, 0}, {0xFF0000, 0x00FF00});
  Patch32(tooManyColours, 32, 300);
  std::vector<uint8_t> shortBits = Quad();
  shortBits.resize(shortBits.size() - 4);
  // 16-bit masks with a 44-byte header, which has no room for them: read
  // from past the header they would be 5-5-5 taken from the pixels.
  std::vector<uint8_t> shortMaskHeader;
  for (uint32_t v : {44u, 2u, 2u}) Put32(shortMaskHeader, v);
  Put16(shortMaskHeader, 1);
  Put16(shortMaskHeader, 16);
  for (uint32_t v : {uint32_t(BI_BITFIELDS), 8u, 0u, 0u, 0u, 0u, 0x7C00u}) Put32(shortMaskHeader, v);
  for (uint8_t v : {0xE0, 0x03, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}) shortMaskHeader.push_back(v);
  struct Case {
    const char* name;
    std::function<void(WmfBuilder&)> records;
    bool drawsLater;  // a record after the damage still plays
  };
  const std::vector<Case> cases = {
      {"object index out of the table", [](WmfBuilder& b) { b.Select(40).Words(META_DELETEOBJECT, {41}).Words(META_FILLREGION, {45, 0}); }, true},
      {"point count past the record", [](WmfBuilder& b) { b.Words(META_POLYGON, {100, 0, 0, 99, 0, 99, 99}); }, true},
      {"poly-polygon counts past the record", [](WmfBuilder& b) { b.Words(META_POLYPOLYGON, {2, 3, 200, 0, 0, 99, 0, 99, 99}); }, true},
      {"record shorter than its parameters", [](WmfBuilder& b) { b.Words(META_RECTANGLE, {99, 99}); }, true},
      {"text count past the record", [](WmfBuilder& b) { b.Words(META_TEXTOUT, {500, 0x4d4d, 10, 10}); }, true},
      {"bitmap wider than its bits", [&](WmfBuilder& b) { b.Bytes(META_STRETCHDIB, DibParams({0x0020, 0x00CC, 0, 2, 2, 0, 0, 99, 99, 0, 0}, lyingDib)); }, true},
      {"more colours than the depth", [&](WmfBuilder& b) { b.Bytes(META_STRETCHDIB, DibParams({0x0020, 0x00CC, 0, 2, 2, 0, 0, 99, 99, 0, 0}, tooManyColours)); }, true},
      {"bits cut short", [&](WmfBuilder& b) { b.Bytes(META_DIBSTRETCHBLT, DibParams({0x0020, 0x00CC, 2, 2, 0, 0, 99, 99, 0, 0}, shortBits)); }, true},
      {"masks outside a short header", [&](WmfBuilder& b) { b.Bytes(META_STRETCHDIB, DibParams({0x0020, 0x00CC, 0, 2, 2, 0, 0, 99, 99, 0, 0}, shortMaskHeader)); }, true},
      {"region scans past the record", [](WmfBuilder& b) { b.Words(META_CREATEREGION, {0, 6, 0, 0, 0, 9, 0, 0, 0, 99, 99, 200, 0, 99}).Words(META_FILLREGION, {2, 0}); }, true},
      {"escape", [](WmfBuilder& b) { b.Words(META_ESCAPE, {15, 4, 1, 2}); }, true},
      {"unknown record", [](WmfBuilder& b) { b.Words(0x0999, {1, 2, 3}); }, true},
      {"size field of 0", [](WmfBuilder& b) { b.Raw({0, 0, 0, 0, 0x1B, 0x04, 99, 0, 99, 0, 0, 0, 0, 0}); }, false},
      {"size field past the end", [](WmfBuilder& b) { b.Raw({0xFF, 0xFF, 0, 0, 0x1B, 0x04, 99, 0, 99, 0, 0, 0, 0, 0}); }, false},
  };
  Surface s(100, 100, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WmfBuilder b = RedFill();
    c.records(b);
    b.Brush(BS_SOLID, Ref(0, 0, 255)).Words(META_SELECTOBJECT, {2}).Rect(90, 90, 100, 100);
    size_t objects = ObjectCount();
    PlayWmf(s, b.Finish());
    EXPECT_EQ(ObjectCount(), objects) << "objects left behind";
    EXPECT_EQ(s.Count(kRed, RECT{0, 0, 100, 100}), 0) << "the damaged record drew";
    EXPECT_EQ(s.Count(kGrey, RECT{0, 0, 90, 90}), 90 * 90);
    EXPECT_EQ(s.Value(95, 95), c.drawsLater ? kBlue : kGrey);
  }
}

TEST(Metafile, DamagedEnhancedRecordsAreSkipped) {
  std::vector<uint8_t> dib = Quad();
  auto words = [](std::initializer_list<int64_t> v) {
    std::vector<uint8_t> b;
    for (int64_t x : v) Put32(b, uint32_t(x));
    return b;
  };
  auto stretch = [&](uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
    std::vector<uint8_t> f = words({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, offBmi, cbBmi, offBits, cbBits, DIB_RGB_COLORS, SRCCOPY, 99, 99});
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
  };
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> records;
    bool drawsLater;
  };
  const std::vector<Case> cases = {
      {"object index out of the table", [](EmfBuilder& b) { b.Brush(50, BS_SOLID, Ref(255, 0, 0)).Select(50).Select(7).Rect(0, 0, 99, 99); }, true},
      {"slot 0 is the metafile's own", [](EmfBuilder& b) { b.Brush(0, BS_SOLID, Ref(255, 0, 0)).Select(0).Rect(0, 0, 99, 99); }, true},
      {"point count past the record", [](EmfBuilder& b) { b.Record(EMR_POLYGON, {0, 0, 0, 0, 1000, 0, 0, 99, 0, 99, 99}); }, true},
      {"poly counts that do not add up", [](EmfBuilder& b) { b.Record(EMR_POLYPOLYGON, {0, 0, 0, 0, 1, 3, 300, 0, 0, 99, 0, 99, 99}); }, true},
      {"record shorter than its parameters", [](EmfBuilder& b) { b.Record(EMR_RECTANGLE, {0, 0}); }, true},
      {"bits offset past the record", [&](EmfBuilder& b) { b.Bytes(EMR_STRETCHDIBITS, stretch(80, 40, 5000, 16)); }, true},
      {"header size past the record", [&](EmfBuilder& b) { b.Bytes(EMR_STRETCHDIBITS, stretch(80, 4000, 120, 16)); }, true},
      {"offsets that wrap", [&](EmfBuilder& b) { b.Bytes(EMR_STRETCHDIBITS, stretch(80, 40, 0xFFFFFFF0u, 0x20)); }, true},
      {"text offset past the record", [](EmfBuilder& b) {
         b.Record(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 50, 9000, 0, 0, 0, 0, 0, 0});
       }, true},
      {"region count past the record", [](EmfBuilder& b) {
         b.Record(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 500, 16, 0, 0, 1, 1, 0, 0, 1, 1}).Rect(0, 0, 99, 99);
       }, true},
      {"comment and unknown record", [](EmfBuilder& b) { b.Record(EMR_GDICOMMENT, {4, 0x12345678}).Record(200, {1, 2}); }, true},
      {"size not a multiple of 4", [&](EmfBuilder& b) { b.Raw(words({EMR_RECTANGLE, 26, 0, 0, 99, 99, 0})); }, false},
      {"size field of 0", [&](EmfBuilder& b) { b.Raw(words({EMR_RECTANGLE, 0, 0, 0, 99, 99})); }, false},
      {"size field past the end", [&](EmfBuilder& b) { b.Raw(words({EMR_RECTANGLE, 4000, 0, 0, 99, 99})); }, false},
  };
  Surface s(100, 100, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder b(100, 100, 4);
    b.Select(ENHMETA_STOCK_OBJECT | NULL_PEN).Select(ENHMETA_STOCK_OBJECT | NULL_BRUSH);
    c.records(b);
    b.Brush(2, BS_SOLID, Ref(0, 0, 255)).Select(2).Rect(90, 90, 100, 100);
    size_t objects = ObjectCount();
    PlayEmf(s, b.Finish());
    EXPECT_EQ(ObjectCount(), objects) << "objects left behind";
    EXPECT_EQ(s.Count(kRed, RECT{0, 0, 100, 100}), 0) << "the damaged record drew";
    EXPECT_EQ(s.Count(kGrey, RECT{0, 0, 90, 90}), 90 * 90);
    EXPECT_EQ(s.Value(95, 95), c.drawsLater ? kBlue : kGrey);
  }
}

namespace {

int CALLBACK TurnBrushesBlue(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  WORD function;
  std::memcpy(&function, reinterpret_cast<uint8_t*>(record) + 4, 2);
  if (function == META_CREATEBRUSHINDIRECT) {
    std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(record), reinterpret_cast<uint8_t*>(record) + 14);
    uint32_t blue = Ref(0, 0, 255);
    std::memcpy(&copy[8], &blue, 4);
    return PlayMetaFileRecord(dc, table, reinterpret_cast<METARECORD*>(copy.data()), UINT(objects));
  }
  PlayMetaFileRecord(dc, table, record, UINT(objects));
  return 1;
}

int CALLBACK StopAtRectangle(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  if (record->iType == EMR_RECTANGLE) return 0;
  PlayEnhMetaFileRecord(dc, table, record, UINT(handles));
  return 1;
}

}  // namespace

TEST(Metafile, EnumerationPlaysEditedCopies) {
  Surface s(20, 20, 24);
  std::vector<uint8_t> bytes = RedFill().Rect(0, 0, 10, 10).Finish();
  HMETAFILE m = Wmf(bytes);
  s.Fill(kGrey);
  int calls = 0;
  ASSERT_TRUE(EnumMetaFile(s.dc, m, TurnBrushesBlue, LPARAM(&calls)));
  EXPECT_EQ(calls, 5);  // every record but the end
  EXPECT_EQ(s.Value(5, 5), kBlue);
  // The metafile itself is unchanged.
  PlayMetaFile(s.dc, m);
  EXPECT_EQ(s.Value(5, 5), kRed);
  // A record played with a table that no enumeration handed out is refused.
  std::vector<HGDIOBJ> foreign(4);
  EXPECT_FALSE(PlayMetaFileRecord(s.dc, reinterpret_cast<HANDLETABLE*>(foreign.data()),
                                  reinterpret_cast<METARECORD*>(bytes.data() + 18), 4));
  DeleteMetaFile(m);

  HENHMETAFILE e = Emf(EmfBuilder(20, 20).Brush(1, BS_SOLID, Ref(255, 0, 0)).Select(1).Rect(0, 0, 10, 10).Rect(10, 10, 20, 20).Finish());
  s.Fill(kGrey);
  calls = 0;
  RECT r{0, 0, 20, 20};
  EXPECT_FALSE(EnumEnhMetaFile(s.dc, e, StopAtRectangle, &calls, &r));
  EXPECT_EQ(calls, 4);  // header, brush, select, the rectangle that stopped it
  EXPECT_EQ(s.Value(5, 5), kGrey);
  DeleteEnhMetaFile(e);
}

// Files written by a drawing program from tests/platform/gdi/data/shapes.svg
// (see the README there): a red rectangle, a blue ellipse, a green polyline
// and a line of black text. The program trims the picture to its drawing,
// whose left and top edge lie at the polyline's stroke, (13.76, 13.76) SVG
// pixels; metafile units are 0.01 mm (2540 an inch, 96 SVG pixels an inch).
namespace {

constexpr double kUnitsPerPixel = 2540.0 / 96, kTrim = 20 - 165 / kUnitsPerPixel;

// Where an SVG point lands in a target of w x h pixels covering the picture
// of 9856 x 7210 units.
POINT Landing(double x, double y, int w, int h) {
  return POINT{LONG((x - kTrim) * kUnitsPerPixel * w / 9856), LONG((y - kTrim) * kUnitsPerPixel * h / 7210)};
}

void CheckShapes(Surface& s) {
  const struct {
    double x, y;
    uint32_t colour;
    const char* what;
  } probes[] = {
      {100, 70, kRed, "inside the rectangle"},   {25, 25, kRed, "rectangle corner"},
      {300, 80, kBlue, "inside the ellipse"},    {300, 40, kBlue, "ellipse top"},
      {70, 180, 0x00A000, "polyline, first leg"}, {170, 200, 0x00A000, "polyline, second leg"},
      {200, 140, kWhite, "between the shapes"},  {235, 45, kWhite, "left of the ellipse"},
      {364, 124, kWhite, "outside the ellipse"}, {100, 150, kWhite, "below the rectangle"},
  };
  for (const auto& p : probes) {
    POINT d = Landing(p.x, p.y, s.width, s.height);
    EXPECT_EQ(s.Value(d.x, d.y), p.colour) << p.what << " at " << d.x << "," << d.y;
  }
  // The text: dark pixels inside its box and none left of it.
  POINT a = Landing(40, 252, s.width, s.height), b = Landing(170, 284, s.width, s.height);
  int dark = s.Count(0, RECT{a.x, a.y, b.x, std::min<LONG>(b.y, s.height)});
  EXPECT_GT(dark, 150);
  POINT l = Landing(20, 250, s.width, s.height);
  EXPECT_EQ(s.Count(0, RECT{0, l.y, l.x, s.height}), 0);
}

}  // namespace

TEST(Metafile, WindowsFileFromADrawingProgram) {
  std::vector<uint8_t> file = FileBytes("shapes.wmf");
  ASSERT_GT(file.size(), 22u);
  // The placeable header first: its bounding box and units.
  ASSERT_EQ(file[0] | file[1] << 8 | file[2] << 16 | uint32_t(file[3]) << 24, META_PLACEABLE_KEY);
  HMETAFILE m = SetMetaFileBitsEx(UINT(file.size() - 22), file.data() + 22);
  ASSERT_NE(m, nullptr);
  Surface s(372, 272, 24);
  s.Fill(kWhite);
  SetMapMode(s.dc, MM_ANISOTROPIC);
  SetViewportExtEx(s.dc, s.width, s.height, nullptr);
  SetViewportOrgEx(s.dc, 0, 0, nullptr);
  size_t objects = ObjectCount();
  EXPECT_TRUE(PlayMetaFile(s.dc, m));
  EXPECT_EQ(ObjectCount(), objects);
  SetMapMode(s.dc, MM_TEXT);
  CheckShapes(s);
  DeleteMetaFile(m);
}

TEST(Metafile, EnhancedFileFromADrawingProgram) {
  std::vector<uint8_t> file = FileBytes("shapes.emf");
  HENHMETAFILE m = SetEnhMetaFileBits(UINT(file.size()), file.data());
  ASSERT_NE(m, nullptr);
  Surface s(372, 272, 24);
  s.Fill(kWhite);
  RECT r{0, 0, s.width, s.height};
  size_t objects = ObjectCount();
  EXPECT_TRUE(PlayEnhMetaFile(s.dc, m, &r));
  EXPECT_EQ(ObjectCount(), objects);
  CheckShapes(s);
  DeleteEnhMetaFile(m);
}

// Clip records work within the clip the DC had when playing began: a
// picture never draws outside the place it was given.
TEST(Metafile, ClipRecordsStayInsideTheCallersClip) {
  Surface s(100, 100, 24);
  std::vector<uint8_t> wmf = RedFill()
                                 .Words(META_CREATEREGION, {0, 6, 0, 0, 0, 1, 0, 0, 0, 100, 100, 2, 0, 100, 0, 100, 2})
                                 .Words(META_SELECTCLIPREGION, {2})
                                 .Rect(0, 0, 100, 100)
                                 .Words(META_SELECTOBJECT, {2})
                                 .Words(META_OFFSETCLIPRGN, {0, 30})
                                 .Rect(0, 0, 100, 100)
                                 .Finish();
  std::vector<uint8_t> emf = EmfBuilder(100, 100)
                                 .Brush(1, BS_SOLID, Ref(255, 0, 0))
                                 .Select(1)
                                 .Record(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 1, 16, 0, 0, 100, 100, 0, 0, 100, 100})
                                 .Rect(0, 0, 100, 100)
                                 .Record(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY})
                                 .Record(EMR_OFFSETCLIPRGN, {30, 0})
                                 .Rect(0, 0, 100, 100)
                                 .Finish();
  for (int enhanced = 0; enhanced < 2; ++enhanced) {
    SCOPED_TRACE(enhanced ? "enhanced" : "windows");
    s.Fill(kGrey);
    SaveDC(s.dc);
    IntersectClipRect(s.dc, 0, 0, 50, 50);
    if (enhanced) {
      HENHMETAFILE m = Emf(emf);
      RECT r{0, 0, 100, 100};
      PlayEnhMetaFile(s.dc, m, &r);
      DeleteEnhMetaFile(m);
    } else {
      HMETAFILE m = Wmf(wmf);
      PlayMetaFile(s.dc, m);
      DeleteMetaFile(m);
    }
    RestoreDC(s.dc, -1);
    EXPECT_EQ(s.Value(10, 10), kRed);
    EXPECT_EQ(s.Count(kRed, RECT{0, 0, 100, 100}), s.Count(kRed, RECT{0, 0, 50, 50}));
  }
}
