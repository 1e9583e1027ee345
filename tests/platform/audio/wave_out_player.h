// Plays a wave file through wave-out under the headless backend, recording
// the mixed output, the way a player streams it: the data cut into
// buffers, all written at once, each done message waited for.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/support/test_window.h"

namespace orv::test {

inline HWND SoundWindow() {
  static HWND window = MakeTestWindow("AudioTestWindow", DefWindowProc, "sound", 0, 0, 0, 10, 10);
  return window;
}

struct Playback {
  std::vector<int16_t> recorded;  // the output from the first buffer's start, stereo
  DWORD writeTime = 0;            // when the buffers were written
  std::vector<DWORD> doneTimes;   // when each buffer's done message was taken, in order
  std::vector<const WAVEHDR*> doneOrder;
};

// The file's data in buffers of `bufferBytes` (whole blocks), played to the
// end. Failures are test failures.
inline Playback PlayWave(const WaveFile& wave, DWORD bufferBytes) {
  Playback result;
  std::string recording = SoundPath("recording.wav");
  uint64_t recordStart = orv::platform::audio::FramesPlayed();
  EXPECT_TRUE(orv::platform::audio::RecordTo(recording.c_str()));
  HWAVEOUT device = nullptr;
  MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &wave.Format(), reinterpret_cast<DWORD_PTR>(SoundWindow()), 0,
                                CALLBACK_WINDOW);
  EXPECT_EQ(opened, MMSYSERR_NOERROR);
  if (opened != MMSYSERR_NOERROR) return result;
  DWORD align = wave.Format().nBlockAlign;
  bufferBytes -= bufferBytes % align;
  std::vector<std::unique_ptr<WAVEHDR>> headers;
  for (size_t at = 0; at < wave.data.size(); at += bufferBytes) {
    auto h = std::make_unique<WAVEHDR>();
    h->lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(wave.data.data() + at));
    h->dwBufferLength = static_cast<DWORD>(std::min<size_t>(bufferBytes, wave.data.size() - at));
    EXPECT_EQ(waveOutPrepareHeader(device, h.get(), sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    headers.push_back(std::move(h));
  }
  uint64_t startFrame = orv::platform::audio::FramesPlayed();
  result.writeTime = timeGetTime();
  for (auto& h : headers) EXPECT_EQ(waveOutWrite(device, h.get(), sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  MSG msg;
  while (result.doneTimes.size() < headers.size() && GetMessage(&msg, SoundWindow(), MM_WOM_DONE, MM_WOM_DONE)) {
    EXPECT_EQ(reinterpret_cast<HWAVEOUT>(msg.wParam), device);
    const WAVEHDR* h = reinterpret_cast<const WAVEHDR*>(msg.lParam);
    EXPECT_TRUE(h->dwFlags & WHDR_DONE);
    result.doneTimes.push_back(msg.time);
    result.doneOrder.push_back(h);
  }
  for (size_t i = 0; i < headers.size(); ++i) {
    EXPECT_EQ(result.doneOrder[i], headers[i].get()) << "buffers come back in the order written";
    EXPECT_EQ(waveOutUnprepareHeader(device, headers[i].get(), sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  while (PeekMessage(&msg, SoundWindow(), 0, 0, PM_REMOVE)) {
  }
  orv::platform::audio::RecordTo("");
  WaveFile out;
  EXPECT_TRUE(ReadWave(recording, &out));
  std::remove(recording.c_str());
  std::vector<int16_t> all = out.Samples();
  size_t skip = static_cast<size_t>(startFrame - recordStart) * 2;
  if (skip <= all.size()) result.recorded.assign(all.begin() + skip, all.end());
  return result;
}

}  // namespace orv::test
