// Text objects answering the notices of the real player, headless: a
// variable field redraws with the value a set-variable action gives its
// variable (the 803 notice), and narration highlights step from the start
// notice (700) of the wave object that speaks them.
#include "tests/media/wave_fixture.h"
#include "tests/objects/e2e_fixture.h"
#include "tools/sound_records.h"
#include "tools/text_records.h"

namespace objects_e2e {
namespace {

constexpr int32_t kTextLeft = 40, kTextWidth = 560, kTextHeight = 50;
constexpr uint32_t kBlack = 0x000000;

std::string Rtf(const std::string& body) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + body + "\\par}";
}

void AddText(Show& show, int32_t number, int32_t top, const std::string& rtf, w::TextRecord r = {}) {
  r.hotSpot.graphical = At(kTextLeft, top, kTextLeft + kTextWidth, top + kTextHeight);
  r.content = rtf;
  w::AddTextObject(show.Page(), number, r);
}

// Whether the text boxes at two tops show the same pixels; counts the black ones of the first.
bool SameBox(const orv::test::PngSnapshot& snap, int32_t topA, int32_t topB, int32_t* inkA = nullptr) {
  bool same = true;
  int32_t ink = 0;
  for (int32_t y = 0; y < kTextHeight; ++y)
    for (int32_t x = 0; x < kTextWidth; ++x) {
      const uint32_t a = snap.At(kPageX + kTextLeft + x, kPageY + topA + y);
      ink += a == kBlack;
      same = same && a == snap.At(kPageX + kTextLeft + x, kPageY + topB + y);
    }
  if (inkA) *inkA = ink;
  return same;
}

TEST(TextNoticesE2E, AVariableFieldShowsWhatASetVariableActionStores) {
  // The field's text, and two plain texts of what it shows before and after.
  constexpr int32_t kField = 30, kBefore = 130, kAfter = 230;
  Show show(0xFFFFFF, 640, 480, 640, 480, {}, -1, 0, {0});
  w::AddAutoStartTrigger(*show.PageEvents().map);
  w::Folder& event = w::AddEvent(*show.PageEvents().events, {1000});
  w::AddSetVariable(event, "word", "WWWWWWWWWW", true, true);
  AddText(show, 1, kField, Rtf("Word: {\\id-1 [word]} end."));
  AddText(show, 2, kBefore, Rtf("Word:  end."));
  AddText(show, 3, kAfter, Rtf("Word: WWWWWWWWWW end."));
  Played p = Play("variable-field", show.Container(), {800, 1800});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto before = p.Snap(SnapName(800));
  auto after = p.Snap(SnapName(1800));
  ASSERT_TRUE(before->Ok() && after->Ok());
  int32_t ink = 0;
  EXPECT_TRUE(SameBox(*before, kField, kBefore, &ink));
  EXPECT_GT(ink, 50);
  EXPECT_FALSE(SameBox(*before, kField, kAfter));
  EXPECT_TRUE(SameBox(*after, kField, kAfter));
  EXPECT_FALSE(SameBox(*after, kField, kBefore));
}

TEST(TextNoticesE2E, NarrationHighlightsStepFromTheStartOfItsSound) {
  TempTree tree;
  const std::string wave = tree.Path("voice.wav");
  ASSERT_TRUE(media_test::Sox("-n -r 22050 -c 1 -b 16 " + wave + " synth 3 sine 440 vol 0.3"));
  constexpr uint32_t kSlot = 40;
  constexpr int32_t kTop = 100;
  Show show(0xFFFFFF);
  w::AddInternalResourceData(show.Container(), kSlot, media_test::ReadAll(wave));
  // The sound waits for the text to play it.
  w::SoundRecord voice;
  voice.flags = 0;
  w::AddWaveObject(show.Page(), 10, voice, kSlot);
  w::TextRecord r;
  r.flags = 0x1 | 0x4;  // partial lines; narration starts when shown
  r.narrationTags = {11, 12};
  r.narrationTimes = {1000, 2000};
  r.narrationSound = w::Code8{w::kSoundCategory, w::kWaveObjectType, 10};
  AddText(show, 1, kTop, Rtf("{\\id11 First words} {\\id12 then more}"), r);
  const uint32_t highlight = Rgb(0x6464FF);
  const std::string recording = tree.Path("out.wav");
  Played p = Play("narration", show.Container(), {500, 1500, 2600}, {{"ORV_AUDIO_OUT", recording}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  auto first = p.Snap(SnapName(500)), second = p.Snap(SnapName(1500)), ended = p.Snap(SnapName(2600));
  ASSERT_TRUE(first->Ok() && second->Ok() && ended->Ok());
  // Where each step's words lie: the whole line's ink once the narration ended.
  const Box line = Find(*ended, kBlack);
  ASSERT_FALSE(line.Empty());
  EXPECT_TRUE(Find(*ended, highlight).Empty());
  const Box lit1 = Find(*first, highlight), rest1 = Find(*first, kBlack);
  ASSERT_FALSE(lit1.Empty());
  ASSERT_FALSE(rest1.Empty());
  EXPECT_EQ(lit1.left, line.left);
  EXPECT_LT(lit1.right, rest1.left);  // the first step lit, the rest plain after it
  EXPECT_EQ(rest1.right, line.right);
  const Box lit2 = Find(*second, highlight), rest2 = Find(*second, kBlack);
  ASSERT_FALSE(lit2.Empty());
  ASSERT_FALSE(rest2.Empty());
  EXPECT_EQ(rest2.left, line.left);
  EXPECT_LT(rest2.right, lit2.left);
  EXPECT_EQ(lit2.right, line.right);
  EXPECT_GE(lit2.left, lit1.right);
  // The text played its sound.
  const std::vector<int16_t> out = media_test::Samples16(recording);
  int32_t peak = 0;
  for (int16_t s : out) peak = std::max(peak, std::abs(int32_t(s)));
  EXPECT_GT(peak, 5000);
}

}  // namespace
}  // namespace objects_e2e
