#include "tools/demo_publication.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "tools/animation_records.h"
#include "tools/background_records.h"
#include "tools/border_records.h"
#include "tools/button_records.h"
#include "tools/document_records.h"
#include "tools/frame_records.h"
#include "tools/graphical_records.h"
#include "tools/hot_spot_records.h"
#include "tools/midi_writer.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"
#include "tools/scrollbar_records.h"
#include "tools/slide_show_records.h"
#include "tools/sound_records.h"
#include "tools/text_records.h"
#include "tools/video_records.h"

namespace orv::demo {

namespace w = orv::writer;

namespace {

constexpr uint32_t kFileVersion = 0x4000003;
constexpr uint16_t kEquals = 2;
constexpr uint16_t kNegate = 0x100;

// ---- pictures, computed

uint32_t Mix(uint32_t a, uint32_t b, int64_t num, int64_t den) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    int64_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= uint32_t(x + (y - x) * num / den) << shift;
  }
  return out;
}

// 0xRRGGBB as a COLORREF (0x00BBGGRR), and back.
uint32_t Rgb(uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

w::Picture Blank(int32_t width, int32_t height, uint32_t rgb) { return w::SolidPicture(width, height, rgb); }

void Put(w::Picture& p, int32_t x, int32_t y, uint32_t rgb) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = rgb;
}

void Fill(w::Picture& p, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb) {
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) Put(p, x, y, rgb);
}

// A disc shaded from inner at its centre to outer at its rim.
void Disc(w::Picture& p, int32_t cx, int32_t cy, int32_t radius, uint32_t inner, uint32_t outer) {
  for (int32_t y = cy - radius; y <= cy + radius; ++y)
    for (int32_t x = cx - radius; x <= cx + radius; ++x) {
      int64_t d2 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
      if (d2 <= int64_t(radius) * radius) Put(p, x, y, Mix(inner, outer, d2, int64_t(radius) * radius));
    }
}

w::Picture Background(int page) {
  w::Picture p = Blank(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) Put(p, x, y, BackgroundPixel(page, x, y));
  return p;
}

// A light panel with a bar of three colours along its left edge.
w::Picture Banner() {
  w::Picture p = Blank(400, 96, 0xF4F1E8);
  const uint32_t bars[3] = {0xE04F3A, 0xF2B233, 0x3A8FD9};
  for (int k = 0; k < 3; ++k) Fill(p, 0, k * 32, 16, k * 32 + 32, bars[k]);
  for (int32_t y = 24; y < 72; y += 16) Fill(p, 40, y, 40 + 300 - (y - 24) * 3, y + 8, Mix(0x2A3550, 0xF4F1E8, y - 24, 64));
  return p;
}

// A shaded sun on a key colour that is drawn as see-through.
w::Picture Sun() {
  w::Picture p = Blank(120, 120, kKeyColour);
  Disc(p, 60, 60, 56, 0xFFF3A0, 0xF08A24);
  Disc(p, 44, 42, 12, 0xFFFFFF, 0xFFE680);
  return p;
}

// A sunset over the sea.
w::Picture Photo() {
  w::Picture p = Blank(240, 180, 0);
  for (int32_t y = 0; y < 110; ++y) Fill(p, 0, y, 240, y + 1, Mix(0x3B2D6B, 0xF7A35C, y, 110));
  Disc(p, 120, 110, 36, 0xFFF6C8, 0xFF9A3C);
  for (int32_t y = 110; y < 180; ++y) Fill(p, 0, y, 240, y + 1, Mix(0x1F5F8B, 0x0B2540, y - 110, 70));
  for (int32_t y = 116; y < 176; y += 9) Fill(p, 120 - (176 - y) / 2, y, 120 + (176 - y) / 2, y + 2, 0xF7C27A);
  return p;
}

// The shelf the tiles stand on: a dark band, lighter at its top edge.
w::Picture Shelf() {
  w::Picture p = Blank(560, 140, 0);
  for (int32_t y = 0; y < 140; ++y) Fill(p, 0, y, 560, y + 1, Mix(0x5A6478, 0x1C2233, y, 139));
  return p;
}

// A tile: a diagonal split in two shades of one hue, with a white dot.
w::Picture Tile(uint32_t light, uint32_t dark) {
  w::Picture p = Blank(120, 120, light);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x)
      if (x + y >= 120) Put(p, x, y, dark);
  Disc(p, 60, 60, 14, 0xFFFFFF, light);
  return p;
}

// A picture of the given size from one of the demo's pixel functions.
template <typename PixelOf>
w::Picture Painted(int32_t width, int32_t height, PixelOf pixel) {
  w::Picture p = Blank(width, height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) Put(p, x, y, pixel(x, y));
  return p;
}

// A landscape: a sky shaded toward its horizon, a sun or moon, and a hill
// on the right, in the colours of a time of day.
struct Scene {
  uint32_t skyTop, skyBottom, sun, sunRim, hillTop, hillBottom;
};
constexpr Scene kScenes[] = {
    {0x5FA8E0, 0xCDEBF7, 0xFFF7C0, 0xFFD25A, 0x7CC45A, 0x2F7A2A},  // morning
    {0x1E4E9A, 0x79B4E8, 0xFFFFFF, 0xFFF0B0, 0xE6C27A, 0xA87838},  // noon over dunes
    {0x0A0F2E, 0x2A3770, 0xF2F2E0, 0xB8BCC8, 0x1C4A4A, 0x0A2020},  // night
    {0xF09A5A, 0xFAD8A0, 0xFFF0C8, 0xFF9A3C, 0x4E7A3A, 0x1E3A1C},  // evening
};

uint32_t ScenePixel(const Scene& s, int32_t width, int32_t height, int32_t x, int32_t y) {
  // The hill's edge: a parabola whose top lies at two thirds of the width.
  const int64_t dx = x - width * 2 / 3;
  const int64_t ridge = height / 2 + dx * dx * 2 / width;
  if (y >= ridge) return Mix(s.hillTop, s.hillBottom, y - ridge, std::max<int64_t>(height - ridge, 1));
  const int32_t cx = width / 4, cy = height / 3, r = height / 6;
  const int64_t d2 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
  if (d2 <= int64_t(r) * r) return Mix(s.sun, s.sunRim, d2, int64_t(r) * r);
  return Mix(s.skyTop, s.skyBottom, y, height);
}

// ---- objects

// The publication's stored pictures, one top-level slot each.
class Pictures {
 public:
  explicit Pictures(w::Container& c) : container(c) {}
  // A packed DIB, or the internal format run-length coded (for the large
  // pictures, whose rows repeat).
  std::pair<uint32_t, uint8_t> Add(const w::Picture& p, bool internalFormat) {
    uint32_t slot = next++;
    w::AddInternalResourceData(container, slot,
                               internalFormat ? w::EncodeInternalImage(w::SingleFrameImage(p, true)) : w::PackedDib(p));
    return {slot, internalFormat ? w::kInternalImageType : w::kBitmapType};
  }

 private:
  w::Container& container;
  // Slot 1 is the screen saver's preview picture, which the demo has none of.
  uint32_t next = 2;
};

// The picture fills the object exactly, so the object covers its rectangle.
w::GraphicalRecord At(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return w::StretchedPictureAt(left, top, right, bottom);
}

// A frame showing one stored picture (its resource object is the frame's
// child number + 1); answers the frame's folder for more children.
w::Folder& PictureFrame(w::Folder& owner, int32_t number, const w::GraphicalRecord& g,
                        const std::pair<uint32_t, uint8_t>& picture) {
  return w::AddPictureFrame(owner, number, g, picture.first, picture.second);
}

// Page 1: the sky, a translucent banner with its shadow, a sun flown in
// from the right, and a shelf of tiles laid out in a frame.
void FurnishWelcome(w::Folder& page, Pictures& pictures) {
  PictureFrame(page, 10, At(0, 0, 640, 480), pictures.Add(Background(1), true));

  w::GraphicalRecord banner = At(40, 40, 440, 136);
  banner.opacity = 176;
  banner.shadowX = 10;
  banner.shadowY = 10;
  banner.shadowLevel = 96;
  PictureFrame(page, 20, banner, pictures.Add(Banner(), false));

  w::GraphicalRecord sun = At(480, 40, 600, 160);
  sun.transparency = 1;
  sun.transparentColour = kKeyColour;
  sun.showAnimation = w::Code8{0, 9, 32};
  w::Folder& sunFrame = PictureFrame(page, 30, sun, pictures.Add(Sun(), false));
  w::AnimationRecord flyIn;
  flyIn.type = 2;
  flyIn.flyInAngle = 90;
  flyIn.flyInDuration = kFlyInMs;
  w::AddAnimationController(sunFrame, 32, flyIn);

  w::GraphicalRecord shelf = At(40, 300, 600, 440);
  w::Folder& shelfFrame = PictureFrame(page, 40, shelf, pictures.Add(Shelf(), false));
  const uint32_t hues[3][2] = {{0xF26B5B, 0xB23A2E}, {0x7CC46A, 0x3E8A35}, {0x6AA8F2, 0x2F5FB2}};
  for (int k = 0; k < 3; ++k)
    PictureFrame(shelfFrame, 50 + 2 * k, At(20 + 200 * k, 10, 140 + 200 * k, 130),
                 pictures.Add(Tile(hues[k][0], hues[k][1]), false));
}

// A picture in a triple-line border, and a button with a picture for
// each of its states.
void FurnishShowcase(w::Folder& page, Pictures& pictures) {
  const Box framed = kFramedBox;
  PictureFrame(page, 60, At(framed.left, framed.top, framed.right, framed.bottom),
               pictures.Add(Painted(framed.Width(), framed.Height(), FramedPixel), false));
  // Added after the picture, so drawn over its edge.
  w::BorderRecord border;
  border.graphical.left = framed.left, border.graphical.top = framed.top;
  border.graphical.right = framed.right, border.graphical.bottom = framed.bottom;
  border.type = 2;
  border.width = kFrameWidth;
  border.colour1 = Rgb(kFrameOuter);
  border.colour2 = Rgb(kFrameMiddle);
  w::AddBorderObject(page, 62, border);

  const Box face = kButtonBox;
  w::ButtonRecord button;
  button.hotSpot.graphical = At(face.left, face.top, face.right, face.bottom);
  button.flags = w::kButtonImages;
  const ButtonState states[] = {ButtonState::kUp, ButtonState::kDown, ButtonState::kHighlighted};
  w::Code8* codes[] = {&button.upImage, &button.downImage, &button.highlightedImage};
  for (int k = 0; k < 3; ++k) *codes[k] = w::Code8{4, 1, 71 + k};
  w::ObjectFolders folders = w::AddButtonObject(page, 70, button);
  for (int k = 0; k < 3; ++k) {
    const ButtonState state = states[k];
    auto pixel = [state](int32_t x, int32_t y) { return ButtonPixel(state, x, y); };
    const auto picture = pictures.Add(Painted(face.Width(), face.Height(), pixel), false);
    w::AddInternalResourceObject(*folders.object, 71 + k, picture.first, picture.second);
  }
}

// Page 3: an evening gradient under a slide show of landscapes.
void FurnishSlides(w::Folder& page, Pictures& pictures) {
  w::BackgroundRecord background;
  background.graphical.left = 0, background.graphical.top = 0;
  background.graphical.right = 320, background.graphical.bottom = 240;
  background.type = 2;
  background.colour1 = Rgb(kGradientTop);
  background.colour2 = Rgb(kGradientBottom);
  background.direction = 0;
  w::AddBackgroundObject(page, 210, background);

  const Box slides = kSlideBox;
  w::SlideShowRecord show;
  show.hotSpot.graphical = At(slides.left, slides.top, slides.right, slides.bottom);
  show.loops = -1;
  const w::EffectRecord effects[kSlideCount] = {
      w::Effect(w::kFadeType, w::FadeRecord{500, 8, -1}),
      w::Effect(w::kBlockType, w::BlockRecord{10, 8, 500, 10}),
      w::Effect(w::kScrollType, w::ScrollRecord{1, 0, 500, 0}),
  };
  const char* names[kSlideCount] = {"Fade", "Block", "Scroll"};
  for (int k = 0; k < kSlideCount; ++k)
    show.slides.push_back({kSlideMs, w::Code8{4, 1, 221 + k}, names[k], effects[k]});
  w::Folder& folder = w::AddSlideShow(page, 220, show);
  for (int k = 0; k < kSlideCount; ++k) {
    const auto picture = pictures.Add(
        Painted(slides.Width(), slides.Height(), [k](int32_t x, int32_t y) { return SlidePixel(k, x, y); }), false);
    w::AddInternalResourceObject(folder, 221 + k, picture.first, picture.second);
  }
}

// Page 2: the dusk, and a photograph with a shadow that shows for a while.
void FurnishSecond(w::Folder& page, Pictures& pictures) {
  PictureFrame(page, 110, At(0, 0, 640, 480), pictures.Add(Background(2), true));
  // Right of the second chapter's window, which opens over the centre.
  w::GraphicalRecord photo = At(524, 60, 628, 138);
  photo.visibleAtStart = 0;
  photo.showDelay = kPhotoShowMs;
  photo.hideDelay = kPhotoHideMs;
  photo.shadowX = 6;
  photo.shadowY = 6;
  photo.shadowLevel = 128;
  PictureFrame(page, 120, photo, pictures.Add(Photo(), false));
}

// A rectangle for objects that draw no picture.
w::GraphicalRecord Placed(const Box& b) {
  w::GraphicalRecord g;
  g.left = b.left, g.top = b.top, g.right = b.right, g.bottom = b.bottom;
  return g;
}

// The text page's words: styled paragraphs, the score page 1 counted (a
// variable field), a link back to page 1, and enough lines that the text
// scrolls in its box. Its title stands apart, above the box.
std::string TitleRtf() {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red24\\green64\\blue150;}"
         "\\pard\\qc\\f0\\fs36\\b\\cf1 Reading a page}";
}

std::string ReadingRtf() {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
         "{\\colortbl;\\red0\\green0\\blue0;\\red168\\green40\\blue24;\\red24\\green64\\blue150;}"
         "\\pard\\ql\\f0\\fs24 Text on a page is laid out in its box: {\\b bold words}, "
         "{\\i italic words} and {\\cf2 coloured words} share one paragraph.\\par\n"
         "{\\f1\\fs22 A second face, smaller, for a note beside the first.}\\par\n"
         "The first page counted a quiz: {\\b\\cf2\\id-1 [V]} per cent.\\par\n"
         "{\\ul\\id1 Back to the first page}\\par\n"
         "\\par\n"
         "The bar on the right follows the text as it scrolls, one line at a time.\\par\n"
         "A line to scroll by.\\par\n"
         "Another line to scroll by.\\par\n"
         "{\\i A line in italics.}\\par\n"
         "{\\b A line in bold.}\\par\n"
         "{\\cf3 A line in blue.}\\par\n"
         "A line with a tab:\\tab here.\\par\n"
         "Two more lines,\\par\n"
         "and one more,\\par\n"
         "and a line near the end.\\par\n"
         "The last line.}";
}

void FurnishReading(w::Folder& page) {
  w::BackgroundRecord paper;
  paper.graphical = Placed(Box{0, 0, 640, 480});
  paper.type = 2;
  paper.colour1 = Rgb(0xFFFBF0);
  paper.colour2 = Rgb(0xE8E0CC);
  paper.direction = 0;
  w::AddBackgroundObject(page, 310, paper);

  w::TextRecord title;
  title.hotSpot.graphical = Placed(kTitleBox);
  title.content = TitleRtf();
  w::AddTextObject(page, 315, title);

  w::TextRecord reading;
  reading.hotSpot.graphical = Placed(kReadingBox);
  reading.content = ReadingRtf();
  reading.links = {{1, {0}}};
  reading.normalLinkStyle = w::TextRecord::ColourStyle(Rgb(0x1840A0));
  reading.scrollBar = w::Code8{1, 16, 330};
  w::TextFolders text = w::AddTextObject(page, kReadingText, reading);
  w::AddMouseTrigger(*text.linkMaps[0], 2);  // a click
  w::AddGotoPage(w::AddEvent(*text.linkEvents[0], {0}), w::Code8{0, 4, 1}, true);

  w::ScrollbarRecord bar;
  bar.hotSpot.graphical = Placed(kReadingBarBox);
  bar.target = w::Code8{1, 4, kReadingText};
  w::AddScrollbarWithParts(page, 330, bar, kFileVersion);

  // A field bound to the score, holding the focus while shown.
  w::BackgroundRecord well;
  well.graphical = Placed(kEntryBox);
  well.type = 1;
  well.colour1 = Rgb(0xFFF4B0);
  w::AddBackgroundObject(page, 340, well);
  w::TextRecord field;
  field.hotSpot.graphical = Placed(kEntryBox);
  field.baseStyle.face = "Arial";
  field.baseStyle.size = 14;
  field.entryFlags = 0x48F;
  field.variableName = "V";
  field.maximumLength = 16;
  w::AddTextObject(page, 350, field);
}

w::PageRecord Plain(uint32_t colour, int32_t width, int32_t height, int32_t jumpTo) {
  w::PageRecord p;
  p.windowColour = static_cast<int32_t>(colour);
  p.right = width;
  p.bottom = height;
  if (jumpTo > 0) {
    p.jumpDelay = kJumpMs;
    p.jumpTarget = w::Code8{0, 4, jumpTo};
  }
  return p;
}

}  // namespace

uint32_t BackgroundPixel(int page, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= 640 || y >= 480) return 0;
  // Page 1: a night-blue sky toward a lighter horizon; page 2: warm dusk.
  uint32_t top = page == 1 ? 0x0B1A3A : 0x3A1C3C;
  uint32_t bottom = page == 1 ? 0x3F7FA6 : 0xC8774A;
  uint32_t colour = Mix(top, bottom, y, 479);
  // Faint vertical bands every 80 pixels.
  return (x / 80) % 2 ? Mix(colour, 0xFFFFFF, 1, 16) : colour;
}

uint32_t FramedPixel(int32_t x, int32_t y) {
  return ScenePixel(kScenes[3], kFramedBox.Width(), kFramedBox.Height(), x, y);
}

uint32_t SlidePixel(int slide, int32_t x, int32_t y) {
  if (slide < 0 || slide >= kSlideCount) return 0;
  return ScenePixel(kScenes[slide], kSlideBox.Width(), kSlideBox.Height(), x, y);
}

uint32_t ButtonPixel(ButtonState state, int32_t x, int32_t y) {
  const int32_t width = kButtonBox.Width(), height = kButtonBox.Height();
  if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0x142040;
  const uint32_t face = state == ButtonState::kUp ? 0x3A8FD9 : state == ButtonState::kDown ? 0x23609E : 0x6DB6F5;
  // Pressed, the face's marks sit a pixel lower and to the right.
  const int32_t shift = state == ButtonState::kDown ? 1 : 0;
  const int32_t u = x - shift, v = y - shift;
  // A play mark: a triangle pointing right, and two bars beside it.
  const int32_t mid = height / 2, half = (u - 20) / 2;
  if (u >= 20 && u < 44 && v >= mid - 12 + half && v <= mid + 12 - half) return 0xFFFFFF;
  if (u >= 60 && u < 140 && ((v >= 16 && v < 22) || (v >= 28 && v < 34 && u < 116))) return 0xF4F1E8;
  return Mix(Mix(face, 0xFFFFFF, 1, 3), face, y, height);
}

namespace {

// Page 2's animation and video, from the files beside the publication.
void AddDemoVideos(w::Folder& page) {
  w::VideoRecord flic;
  flic.flags = w::kVideoStretched | w::kVideoKeepAspect | w::kVideoAutoPlay;
  flic.repeatCount = -1;
  flic.hotSpot.graphical.left = 440;
  flic.hotSpot.graphical.top = 320;
  flic.hotSpot.graphical.right = 600;
  flic.hotSpot.graphical.bottom = 440;
  w::AddVideoFile(page, kFlicObject, flic, kFlicFile, w::kPublicationFolder, w::kFlicResourceType);
  w::VideoRecord avi;
  avi.flags = w::kVideoNatural | w::kVideoAutoPlay;
  avi.repeatCount = -1;
  avi.hotSpot.graphical.left = 40;
  avi.hotSpot.graphical.top = 320;
  avi.hotSpot.graphical.right = 200;
  avi.hotSpot.graphical.bottom = 440;
  w::AddVideoFile(page, kAviObject, avi, kAviFile, w::kPublicationFolder, w::kAviResourceType);
}

}  // namespace

w::Container BuildDemoPublication(const w::Bytes& chime, bool withVideos) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.title = "Orvanta demo";
  pub.properties.fullScreen = 1;
  // Esc leads to the exit page, which ends the show after its delay.
  pub.properties.flags = 0x4 | 0x10 | 0x20;
  pub.properties.exitPage = w::Code8{0, 4, kExitPage};
  pub.properties.exitDelay = 3;
  pub.properties.windowColour = 0x202020;
  w::Folder& publication = w::AddPublication(c, pub);

  w::ChapterProperties first;
  first.maxWidth = 640;
  first.maxHeight = 480;
  w::Folder& chapter1 = w::AddChapter(publication, 1, first);

  // Page 1 counts a quiz on start: one answer right, one wrong, which
  // gives 50 per cent; the percentage goes into V. Then it jumps to page 2.
  w::PageRecord p1 = Plain(kPageColours[0], 640, 480, 2);
  p1.name = "Welcome";
  p1.mapIndices = {0};
  w::PageFolders f1 = w::AddPage(chapter1, 1, p1);
  w::AddAutoStartTrigger(*f1.map);
  w::Folder& quiz = w::AddEvent(*f1.events, {0, 0, 0, 0});
  w::AddResetScores(quiz, true);
  w::AddScore(quiz, 1, 10, true);
  w::AddScore(quiz, 0, 5, true);
  w::StoreInfoRecord percent;
  percent.sourceKind = 1;
  percent.sourceText = "SCORE_PERCENT";
  percent.variableName = "V";
  percent.replace = 1;
  w::AddStoreInformation(quiz, percent, true);
  Pictures pictures(c);
  FurnishWelcome(*f1.page, pictures);
  FurnishShowcase(*f1.page, pictures);
  // Far above the pictures' slots, which count up from 2.
  constexpr uint32_t kChimeSlot = 900;
  if (!chime.empty()) {
    w::AddInternalResourceData(c, kChimeSlot, chime);
    w::SoundRecord sound;
    sound.flags = w::kSoundPlaysWhenShown | w::kSoundStopsOnDetach;
    sound.volume = 80;
    w::AddWaveObject(*f1.page, kChimeObject, sound, kChimeSlot);
  }

  // Page 2 goes on to the second chapter after half the usual delay when V
  // holds the expected score, else after the usual delay. It has no timed
  // jump: it stays shown beside the second chapter's window, and a second
  // jump would start that chapter again.
  w::PageRecord p2 = Plain(kPageColours[1], 640, 480, 0);
  p2.name = "Second";
  p2.inName = "Fade";
  p2.inRecord = w::Effect(w::kFadeType, w::FadeRecord{kFadeMs, 8, -1});
  p2.mapIndices = {0, 1};
  w::PageFolders f2 = w::AddPage(chapter1, 2, p2);
  w::AddAutoStartTrigger(*f2.map);
  w::AddAutoStartTrigger(*f2.map);
  w::Folder& early = w::AddEvent(*f2.events, {kJumpMs / 2});
  w::AddGotoPage(early, w::Code8{0, 4, 3}, true);
  w::AddCondition(early, w::ConditionRecord{kEquals, "V", kExpectedPercent}, kFileVersion);
  w::Folder& late = w::AddEvent(*f2.events, {kJumpMs});
  w::AddGotoPage(late, w::Code8{0, 4, 3}, true);
  w::AddCondition(late, w::ConditionRecord{kEquals | kNegate, "V", kExpectedPercent}, kFileVersion);
  FurnishSecond(*f2.page, pictures);
  // The tune plays while page 2 stays shown beside the second chapter.
  w::SoundRecord tune;
  tune.flags = w::kSoundPlaysWhenShown | w::kSoundStopsOnDetach;
  tune.volume = 60;
  w::AddMidiObject(*f2.page, kTuneObject, tune, kTuneFile, w::kPublicationFolder);
  // An animation and a short video with its sound, both files beside the
  // publication, play over and over while page 2 is shown.
  if (withVideos) AddDemoVideos(*f2.page);

  // Page 5, the text page, comes after the second chapter and leads back
  // to page 1; twice it scrolls its text down a line.
  w::PageRecord p5 = Plain(kTextPageColour, 640, 480, 1);
  p5.name = "Reading";
  p5.mapIndices = {0};
  w::PageFolders f5 = w::AddPage(chapter1, kTextPage, p5);
  w::AddAutoStartTrigger(*f5.map);
  w::Folder& scroll = w::AddEvent(*f5.events, {kScrollMs, 2 * kScrollMs});
  for (int i = 0; i < 2; ++i) {
    w::ActionCommon down;
    down.target = w::Code8{1, 4, kReadingText};
    down.code = 503;  // a line down
    w::AddAction(scroll, w::kPlainActionType, down, true);
  }
  FurnishReading(*f5.page);

  w::PageRecord exitPage = Plain(kPageColours[4], 640, 480, 0);
  exitPage.name = "Goodbye";
  exitPage.inName = "Pixel";
  exitPage.inRecord = w::Effect(w::kPixelType, w::PixelRecord{kCombMs, 1});
  w::AddPage(chapter1, kExitPage, exitPage);

  // Chapter 2 plays in a captioned window of its own.
  w::ChapterProperties second;
  second.ownWindow = 1;
  second.caption = 1;
  second.title = "Second chapter";
  second.border = 1;
  second.positionX = 50;
  second.positionY = 50;
  second.windowWidth = 400;
  second.windowHeight = 300;
  // Its pages keep their size, centred in the window.
  second.maxWidth = 320;
  second.maxHeight = 240;
  second.windowStyle = 0xCF0000;
  w::Folder& chapter2 = w::AddChapter(publication, 2, second);
  w::PageRecord p3 = Plain(kPageColours[2], 320, 240, 4);
  p3.inName = "Blind";
  p3.inRecord = w::Effect(w::kBlindType, w::BlindRecord{4, 2, kBlindMs, 0, 1});
  FurnishSlides(*w::AddPage(chapter2, 3, p3).page, pictures);
  // Page 4 goes on to the text page and closes its chapter's window, so
  // that the text page shows uncovered.
  w::PageRecord p4 = Plain(kPageColours[3], 320, 240, 0);
  p4.inName = "Zoom";
  p4.inRecord = w::Effect(w::kZoomType, w::ZoomRecord{kZoomMs, 5});
  p4.mapIndices = {0};
  w::PageFolders f4 = w::AddPage(chapter2, 4, p4);
  w::AddAutoStartTrigger(*f4.map);
  w::Folder& back = w::AddEvent(*f4.events, {kJumpMs, kJumpMs});
  w::AddGotoPage(back, w::Code8{0, 4, kTextPage}, true);
  w::ActionCommon close;
  close.target = w::Code8{0, 3, 2};
  close.code = 104;
  w::AddAction(back, w::kPlainActionType, close, true);
  return c;
}

bool WriteDemoPublication(const std::string& path, const std::string& chimePath, const std::string& flicPath,
                          const std::string& aviPath) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  const bool withVideos = !flicPath.empty() && !aviPath.empty();
  if (withVideos) {
    std::error_code error;
    fs::copy_file(flicPath, folder / kFlicFile, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    fs::copy_file(aviPath, folder / kAviFile, fs::copy_options::overwrite_existing, error);
    if (error) return false;
  }
  w::Bytes chime;
  if (!chimePath.empty()) {
    std::ifstream in(chimePath, std::ios::binary);
    if (!in) return false;
    chime.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const fs::path tune = folder / kTuneFile;
  return w::SaveBytes(tune.string(), w::WriteMidiFile(w::ScaleTune(8))) &&
         BuildDemoPublication(chime, withVideos).WriteFile(path);
}

}  // namespace orv::demo
