// The demo publication the build writes beside the player: two chapters of
// differently coloured pages, the second in a window of its own, timed
// jumps between them, a quiz counted on page start whose percentage a later
// jump tests through a variable, and an exit page reached with Esc. Its
// first two pages carry pictures: a background each, a translucent banner
// with a drop shadow, a sun flown in from the right, a row of tiles in a
// frame, a framed picture and a button with pictures for its states; a
// photograph shows for a while on the second page. The first page of the
// second chapter has a gradient background under a slide show whose
// pictures come in with effects. Its pages after the first come in with
// transition effects. After the second chapter comes a text page: styled
// paragraphs scrolled by a bar, the quiz's score in a variable field, a
// link back to page 1 and an entry field bound to the score.
#pragma once

#include <cstdint>
#include <string>

#include "tools/container_writer.h"

namespace orv::demo {

// Window colours of the demo's pages (0x00BBGGRR).
constexpr uint32_t kPageColours[5] = {0x804000, 0x008000, 0x000080, 0x008080, 0x404040};
// Page numbers: 1 and 2 in chapter 1, 3 and 4 in chapter 2 (own window),
// 5 the text page and 9 the exit page in chapter 1.
constexpr int32_t kExitPage = 9;
constexpr int32_t kTextPage = 5;
constexpr int32_t kJumpMs = 4000;
// The score the first page counts, as text: page 2 leaves early on it.
constexpr const char* kExpectedPercent = "50";

// The sun's flight on page 1, and when the photograph on page 2 shows
// after that page starts and how long it stays.
constexpr uint16_t kFlyInMs = 700;
constexpr int32_t kPhotoShowMs = 1500;
constexpr int32_t kPhotoHideMs = 3000;
// The pages' in-transitions: a fade into page 2 (timed), blinds from the
// slat middles into page 3, a zoom from the centre into page 4 and a comb
// of lines into the exit page (each run to its end before its page starts).
constexpr int16_t kFadeMs = 500;
constexpr int16_t kBlindMs = 400;
constexpr int32_t kZoomMs = 400;
constexpr int32_t kCombMs = 200;
// The see-through key colour of the demo's pictures (0xRRGGBB, and as a
// COLORREF the same).
constexpr uint32_t kKeyColour = 0xFF00FF;
// The background picture of page 1 or 2 at page pixel (x, y), 0xRRGGBB.
uint32_t BackgroundPixel(int page, int32_t x, int32_t y);

// An object's rectangle on its page.
struct Box {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// Page 1: a picture in a triple-line border drawn over its edge (outer
// and inner lines colour 1, the middle line colour 2, each a third of the
// width), and a button.
constexpr Box kFramedBox{40, 164, 200, 284};
constexpr int16_t kFrameWidth = 6;
constexpr uint32_t kFrameOuter = 0xE8C060, kFrameMiddle = 0x5A3418;  // 0xRRGGBB
uint32_t FramedPixel(int32_t x, int32_t y);
constexpr Box kButtonBox{440, 204, 600, 252};
enum class ButtonState { kUp, kDown, kHighlighted };
uint32_t ButtonPixel(ButtonState state, int32_t x, int32_t y);

// Page 3: a top-to-bottom gradient over the whole page, and an endless
// slide show of three pictures, each shown kSlideMs and brought in by its
// own effect (none for the first pass's first slide).
constexpr uint32_t kGradientTop = 0x1A2456, kGradientBottom = 0xE89A5C;  // 0xRRGGBB
constexpr Box kSlideBox{60, 40, 260, 190};
constexpr int kSlideCount = 3;
constexpr int32_t kSlideMs = 1200;
uint32_t SlidePixel(int slide, int32_t x, int32_t y);

// Page 5: a title, the text in its box with its scroll bar on the right, scrolled a
// line kScrollMs and again 2 x kScrollMs after the page starts, and the
// entry field below them.
constexpr uint32_t kTextPageColour = 0x605040;
constexpr int32_t kReadingText = 320;
constexpr Box kTitleBox{40, 16, 560, 56};
constexpr Box kReadingBox{40, 64, 560, 300};
constexpr Box kReadingBarBox{566, 64, 582, 300};
constexpr Box kEntryBox{40, 330, 300, 362};
constexpr int32_t kScrollMs = 1200;

// The sound objects: a chime on page 1 (when its WAVE bytes are given) and
// a tune on page 2, the MIDI file kTuneFile beside the publication.
constexpr int32_t kChimeObject = 90;
constexpr int32_t kTuneObject = 92;
constexpr const char* kTuneFile = "ORVPLAY.MID";
// The video objects of page 2 (when the demo is written with its videos)
// and their files beside the publication.
constexpr int32_t kFlicObject = 94;
constexpr int32_t kAviObject = 96;
constexpr const char* kFlicFile = "ORVPLAY.FLC";
constexpr const char* kAviFile = "ORVPLAY.AVI";

orv::writer::Container BuildDemoPublication(const orv::writer::Bytes& chime = {}, bool withVideos = false);
// Writes the publication and its tune beside it; the chime is read from
// chimePath unless that is empty. With flicPath and aviPath, both copied
// beside it as kFlicFile and kAviFile, page 2 plays them.
bool WriteDemoPublication(const std::string& path, const std::string& chimePath = "", const std::string& flicPath = "",
                          const std::string& aviPath = "");

}  // namespace orv::demo
