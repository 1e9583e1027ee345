// The internal frame stream over streams from the writer, read through the
// real resource manager: timing and format from the header, frame times in
// ms (or none), frames painted over each other, the key's mask after every
// frame, and streams that do not hold refused.
#include <gtest/gtest.h>

#include "media/internal_video_stream.h"
#include "tests/graphics/picture_fixture.h"

using namespace picture_test;

namespace {

constexpr int32_t kFrameStreamType = 13;
// These are the same 32 bits as int32_t -1. A frame without a time must come out of DecodeFrame as
// -1, not be divided down to 4294967 ms.
constexpr uint32_t kNoFrameTime = 0xFFFFFFFF;

// Members are built in declaration order, so world has to stay above resource, which is taken from
// it. The bytes go into slot 1, the slot that is then asked for.
struct Stream {
  explicit Stream(const w::Bytes& bytes) : world(Slots({{1, bytes}})), resource(world.Internal(1, kFrameStreamType)) {}
  PictureWorld world;
  int32_t resource;
};

// Braces refuse to narrow int to int16_t, hence the casts. Right and bottom are exclusive: (1, 1,
// 2, 2) is one pixel.
w::ImageRect Rect(int l, int t, int r, int b) { return w::ImageRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

// Three frames of a 3 x 2 picture: all 1, then a 9 at (1, 1), then a 5 at
// (0, 0).
w::InternalImage ThreeFrames(uint32_t perFrame, std::vector<uint32_t> times) {
  // Frame 0 fills all six pixels, while the later frames carry one pixel each and rely on what is
  // already painted. times is indexed without a check, so it needs three entries.
  w::InternalImage image = w::SingleFrameImage(w::Picture{3, 2, 8, {}, {1, 1, 1, 1, 1, 1}}, true);
  image.microsecondsPerFrame = perFrame;
  image.frames[0].time = times[0];
  image.frames.push_back(w::Frame{times[1], {w::RunRect(Rect(1, 1, 2, 2), w::RepeatRun(1, 9, 8))}});
  image.frames.push_back(w::Frame{times[2], {w::RunRect(Rect(0, 0, 1, 1), w::RepeatRun(1, 5, 8))}});
  return image;
}

// Goes row by row, so pixel (x, y) lands at y * Width() + x: in the 3-wide picture (1, 1) is
// element 4.
std::vector<uint32_t> Pixels(const ORVDib& dib) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < dib.Height(); ++y)
    for (int32_t x = 0; x < dib.Width(); ++x) out.push_back(PixelOf(dib, x, y));
  return out;
}

TEST(InternalVideoStream, PlaysFramesWithTheirTimes) {
  Stream s(w::EncodeInternalImage(ThreeFrames(40000, {66000, kNoFrameTime, 999})));
  ORVInternalVideoStream stream(s.resource, -1);
  ASSERT_TRUE(stream.Open());
  EXPECT_TRUE(stream.HasVideo());
  EXPECT_FALSE(stream.HasAudio());
  int32_t count = 0, perFrame = 0;
  stream.GetTiming(count, perFrame);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(perFrame, 40000);
  const BITMAPINFOHEADER* format = stream.GetFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->biWidth, 3);
  EXPECT_EQ(format->biHeight, 2);
  EXPECT_EQ(format->biBitCount, 8);
  EXPECT_EQ(stream.GetMaskImage(), nullptr);
  // Open decoded frame 0.
  ASSERT_NE(stream.GetFrameImage(), nullptr);
  EXPECT_EQ(Pixels(*stream.GetFrameImage()), (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));

  struct Step {
    int32_t frame;
    int32_t time;
    std::vector<uint32_t> pixels;
  } steps[] = {
      {1, -1, {1, 1, 1, 1, 9, 1}},  // the stored -1 is passed on
      {2, 0, {5, 1, 1, 1, 9, 1}},   // 999 us is 0 ms
      {0, 66, {1, 1, 1, 1, 1, 1}},
  };
  // The order counts. Frame 2 shows the 9 only because frame 1 was decoded before it, and going
  // back to frame 0 wipes the 9 and the 5 because that frame covers the whole picture.
  for (const Step& step : steps) {
    // Starts at a value no step expects, so a time left unwritten fails the comparison.
    int32_t time = 12345;
    ASSERT_TRUE(stream.DecodeFrame(step.frame, time)) << step.frame;
    EXPECT_EQ(time, step.time) << step.frame;
    EXPECT_EQ(Pixels(*stream.GetFrameImage()), step.pixels) << step.frame;
  }
  int32_t time = 0;
  EXPECT_FALSE(stream.DecodeFrame(3, time));
  EXPECT_FALSE(stream.DecodeFrame(-1, time));
  EXPECT_EQ(time, -1);
  stream.Close();
  EXPECT_EQ(stream.GetFormat(), nullptr);
  EXPECT_EQ(stream.GetFrameImage(), nullptr);
}

TEST(InternalVideoStream, AZeroFrameDurationPlaysAtTheDefault) {
  Stream s(w::EncodeInternalImage(ThreeFrames(0, {0, 0, 0})));
  ORVInternalVideoStream stream(s.resource, -1);
  ASSERT_TRUE(stream.Open());
  int32_t count = 0, perFrame = 0;
  stream.GetTiming(count, perFrame);
  EXPECT_EQ(perFrame, KZVideoStream::kDefaultMicrosecondsPerFrame);
}

TEST(InternalVideoStream, TheKeysMaskFollowsEveryFrame) {
  Stream s(w::EncodeInternalImage(ThreeFrames(40000, {0, 0, 0})));
  // The mask is 0 where a pixel equals key index 9 and 1 elsewhere. Frame 0 has no 9, so it is all
  // 1 after Open; frame 1 clears element 4.
  ORVInternalVideoStream stream(s.resource, int32_t(ORV_KEY_INDEX | 9));
  ASSERT_TRUE(stream.Open());
  ORVDib* mask = stream.GetMaskImage();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(Pixels(*mask), (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));
  int32_t time = 0;
  ASSERT_TRUE(stream.DecodeFrame(1, time));
  // The pointer fetched before the decode is read again, so the mask must be updated in place.
  EXPECT_EQ(Pixels(*mask), (std::vector<uint32_t>{1, 1, 1, 1, 0, 1}));
}

TEST(InternalVideoStream, StreamsThatDoNotHoldAreRefused) {
  // Each fault is applied to an otherwise valid three-frame stream, so the refusal comes from that
  // fault alone.
  w::InternalImageFaults shortHeader;
  shortHeader.headerLength = 47;
  w::InternalImageFaults noIndex;
  noIndex.indexLength = 0;
  w::InternalImageFaults badFrame;
  badFrame.index = std::vector<uint32_t>{0, 0, 0, 0};  // frame 0 has no bytes
  struct Case {
    const char* name;
    w::Bytes bytes;
  } cases[] = {
      {"header length 47", w::EncodeInternalImage(ThreeFrames(40000, {0, 0, 0}), shortHeader)},
      {"index length 0", w::EncodeInternalImage(ThreeFrames(40000, {0, 0, 0}), noIndex)},
      {"frame 0 empty", w::EncodeInternalImage(ThreeFrames(40000, {0, 0, 0}), badFrame)},
      {"not a stream", w::Bytes(200, 'x')},
  };
  for (Case& c : cases) {
    Stream s(c.bytes);
    // A key is given so that a null mask below follows from the failed Open, not from the lack of
    // a key.
    ORVInternalVideoStream stream(s.resource, int32_t(ORV_KEY_INDEX | 1));
    EXPECT_FALSE(stream.Open()) << c.name;
    EXPECT_EQ(stream.GetFormat(), nullptr) << c.name;
    EXPECT_EQ(stream.GetFrameImage(), nullptr) << c.name;
    EXPECT_EQ(stream.GetMaskImage(), nullptr) << c.name;
  }
}

}  // namespace
