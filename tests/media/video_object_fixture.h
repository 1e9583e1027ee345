// Video objects on a page in a run view, in this process, with the real
// sound manager: the sound objects' fixture (an application that logs what
// is posted and broadcast, a pump of the main loop on the virtual clock),
// the screen buffer's pixels after a repaint, frames as ffmpeg decodes
// them, and small FLIC files written from the format's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "media/flic.h"
#include "media/video_object.h"
#include "tests/media/flic_fixture.h"
#include "tests/media/sound_object_fixture.h"
#include "tests/platform/vfw/avi_files.h"

namespace video_object_test {

using Bytes = std::vector<uint8_t>;
using Props = ORVVideo::ORVVideoProperties;

inline const std::string kFlicFolder = std::string(ORV_SHARED_DIR) + "/media/flic/";

// A pixel of a frame as ffmpeg decodes it (orv::test::ReferenceFrame:
// packed BGR rows from the top).
inline uint32_t RgbAt(const Bytes& frame, int width, int x, int y) {
  const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
  if (at + 2 >= frame.size()) return 0xFFFFFFFF;
  return uint32_t(frame[at + 2]) << 16 | uint32_t(frame[at + 1]) << 8 | frame[at];
}

// A FLIC of `count` solid frames, frame i painted with index i + 1, whose
// palette gives index i the colour (i * 40, 255 - i * 40, 7 * i).
inline Bytes SolidFlic(int count, uint16_t width, uint16_t height, uint32_t speedMs) {
  flic_test::Flic f;
  f.flc = true;
  f.width = width;
  f.height = height;
  f.speed = speedMs;
  flic_test::ColourPacket packet{0, 0, {}};
  for (int i = 0; i < 256; ++i) {
    packet.rgb.push_back(uint8_t(i * 40));
    packet.rgb.push_back(uint8_t(255 - i * 40));
    packet.rgb.push_back(uint8_t(7 * i));
  }
  for (int i = 0; i < count; ++i) {
    flic_test::Frame frame = flic_test::Solid(uint8_t(i + 1), width, height);
    if (i == 0)
      frame.insert(frame.begin(), flic_test::Chunk{flic_test::type::kColour256, flic_test::Colours({packet})});
    f.frames.push_back(frame);
  }
  // The ring frame turns the last image back into the first.
  f.count = count;
  f.frames.push_back(flic_test::Solid(1, width, height));
  return flic_test::Encode(f);
}
inline uint32_t SolidColour(int frame) {
  const int i = frame + 1;
  return uint32_t(uint8_t(i * 40)) << 16 | uint32_t(uint8_t(255 - i * 40)) << 8 | uint8_t(7 * i);
}

class VideoObjectTest : public sound_object_test::SoundObjectTest {
 protected:
  void SetUp() override {
    SoundObjectTest::SetUp();
    orv::RegisterVideoClasses();
  }

  // A video on the page at r playing `path` as a resource of `type`.
  ORVPlayerVideo* AddVideo(int32_t number, const ORVRect& r, uint16_t flags, const std::string& path, int32_t type,
                           int16_t repeats = 0) {
    auto* video = new ORVPlayerVideo(orv::classid::kPlayerVideo, number);
    Props* p = video->GetVideoProperties();
    p->flags = flags;
    p->repeatCount = repeats;
    p->rect = r;
    if (!path.empty()) FileChild(video, number + 1, path, type);
    page->InsertAfter(video, nullptr);
    video->SetRect(r);
    return video;
  }
  ORVPlayerVideo* AddFlic(int32_t number, const ORVRect& r, uint16_t flags, const Bytes& bytes, int16_t repeats = 0) {
    const std::string path = files.Path("v" + std::to_string(number) + ".flc");
    media_test::WriteAll(path, bytes);
    return AddVideo(number, r, flags, path, orv::restype::kFlic, repeats);
  }
  // The page enters the view with its objects' flags and surfaces.
  void EnterWithSurfaces() {
    entered = true;
    graphical_test::EnterWithSurfaces(*page, *view);
  }
  BOOL Verb(ORVVideo* video, uint32_t verb, int32_t first = -1, int32_t second = -1) {
    ORVVideoObjectAction action;
    action.actionCode = verb;
    action.first = first;
    action.second = second;
    return Send(video, action);
  }
  // The screen buffer's pixel at a page point after a full repaint, 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) { return graphical_test::ScreenPixel(*view, x, y); }
  std::vector<uint32_t> SyncCodes(const ORVObject* object) const {
    std::vector<uint32_t> out;
    for (const auto& s : BroadcastsFrom(object)) out.push_back(s.code);
    return out;
  }
};

}  // namespace video_object_test
