// Wave-out's answers: formats refused, the header rules, Reset handing every
// queued buffer back at once, the position, the callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "tests/platform/audio/wave_out_player.h"

namespace orv::test {
namespace {

// Derives the block alignment and byte rate from the other fields so that they agree: 2 channels
// of 16 bits give 4 bytes a frame, and at 44100 Hz 176400 bytes a second. A test that wants a
// broken format overwrites one field afterwards.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// The window is one static shared by the tests, so messages left by one device would be taken for
// those of the next. The zero filter removes messages of any kind, not just the done ones.
void DrainMessages() {
  MSG msg;
  while (PeekMessage(&msg, SoundWindow(), 0, 0, PM_REMOVE)) {
  }
}

TEST(WaveOutOpen, RefusesFormatsItCannotPlay) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
  };
  // These formats start out consistent and have one field spoiled, so a refusal can only come from
  // the check on that field.
  WAVEFORMATEX noAlign = Pcm(2, 44100, 16);
  noAlign.nBlockAlign = 0;
  WAVEFORMATEX noRate = Pcm(1, 8000, 8);
  noRate.nSamplesPerSec = 0;
  WAVEFORMATEX noByteRate = Pcm(1, 8000, 8);
  noByteRate.nAvgBytesPerSec = 0;
  WAVEFORMATEX wrongAlign = Pcm(2, 22050, 16);
  // A frame of two 16-bit channels takes 4 bytes, so 3 is nonzero yet still wrong.
  wrongAlign.nBlockAlign = 3;
  WAVEFORMATEX gsm{WAVE_FORMAT_GSM610, 1, 8000, 1625, 65, 0, 0};
  WAVEFORMATEX ima{WAVE_FORMAT_IMA_ADPCM, 1, 8000, 4055, 0, 4, 0};  // no block alignment
  const Case cases[] = {
      {"no channels", Pcm(0, 8000, 8)},  {"three channels", Pcm(3, 8000, 8)},
      {"24 bits", Pcm(2, 44100, 24)},    {"no block alignment", noAlign},
      {"no rate", noRate},               {"no byte rate", noByteRate},
      {"alignment not the frame's", wrongAlign}, {"a codec not decoded here", gsm},
      {"ADPCM without blocks", ima},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value so that the null check below proves the failed open cleared the
    // handle, rather than leaving it as it was.
    HWAVEOUT device = reinterpret_cast<HWAVEOUT>(1);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &c.format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT) << c.name;
    EXPECT_EQ(device, nullptr) << c.name;
    // A query opens nothing and so takes no handle pointer, but it must refuse the same formats as
    // a real open.
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT) << c.name;
  }
}

TEST(WaveOutOpen, AnswersForTheMapperOnly) {
  WAVEFORMATEX f = Pcm(1, 11025, 8);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  WAVEOUTCAPS caps{};
  EXPECT_EQ(waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
  // The mapper's id is also accepted when minus one is widened to the full size of UINT_PTR, which
  // differs from a 32-bit minus one in a 64-bit build.
  EXPECT_EQ(waveOutGetDevCaps(static_cast<UINT_PTR>(-1), &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.wChannels, 2);
  // With one device the valid ids are 0 and the mapper, so 1 is the first id out of range, here
  // and in the open below.
  EXPECT_EQ(waveOutGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  HWAVEOUT device;
  EXPECT_EQ(waveOutOpen(&device, 1, &f, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  // Event callbacks are refused as a flag error, though the format and the device id are good.
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_EVENT), MMSYSERR_INVALFLAG);
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, nullptr, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
}

TEST(WaveOutBuffers, FollowTheHeaderRulesAndFailOnStaleHandles) {
  WAVEFORMATEX f = Pcm(1, 8000, 8);
  HWAVEOUT device;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // 800 bytes at 8000 bytes a second last 100 ms. Nothing below sleeps or waits, so the buffer is
  // still queued when the still-playing answers are checked.
  std::vector<char> data(800, 0x40);
  WAVEHDR h{};
  h.lpData = data.data();
  h.dwBufferLength = static_cast<DWORD>(data.size());
  EXPECT_EQ(waveOutWrite(device, &h, sizeof h), WAVERR_UNPREPARED);
  // A header size one byte too small is refused and must leave the header unprepared, so the
  // proper call after it can succeed.
  EXPECT_EQ(waveOutPrepareHeader(device, &h, sizeof h - 1), MMSYSERR_INVALPARAM);
  ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.dwFlags & WHDR_PREPARED);
  ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.dwFlags & WHDR_INQUEUE);
  EXPECT_FALSE(h.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutWrite(device, &h, sizeof h), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), WAVERR_STILLPLAYING);
  // The refused close must leave the device open, since Reset and the second close use the same
  // handle.
  EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
  // Reset takes the buffer out of the queue, which is what allows it to be unprepared and the
  // device to be closed.
  EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  EXPECT_FALSE(h.dwFlags & WHDR_PREPARED);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  // The handle is stale now.
  MMTIME t{TIME_MS, {}};
  EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutReset(device), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutGetPosition(nullptr, &t, sizeof t), MMSYSERR_INVALHANDLE);
}

// Four buffers of 100 ms at 8 kHz: the first plays, Reset is called in
// the second.
TEST(WaveOutReset, ReturnsEveryQueuedBufferDoneBeforeItReturnsAndZeroesThePosition) {
  DrainMessages();
  WAVEFORMATEX f = Pcm(1, 8000, 16);
  HWAVEOUT device;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(SoundWindow()), 0, CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
  // 3200 samples make four buffers of 800 samples, each 1600 bytes or 100 ms at 8 kHz.
  std::vector<int16_t> data(3200, 1000);
  WAVEHDR h[4] = {};
  for (int i = 0; i < 4; ++i) {
    h[i].lpData = reinterpret_cast<LPSTR>(data.data() + 800 * i);
    h[i].dwBufferLength = 1600;
    ASSERT_EQ(waveOutPrepareHeader(device, &h[i], sizeof h[i]), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &h[i], sizeof h[i]), MMSYSERR_NOERROR);
  }
  MSG msg;
  // The filter passes over the open message. The call returns once the first buffer ends at 100
  // ms, and the sleep of 50 ms then puts the position at 150 ms, halfway through the second
  // buffer.
  ASSERT_TRUE(GetMessage(&msg, SoundWindow(), MM_WOM_DONE, MM_WOM_DONE));
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&h[0]));
  Sleep(50);
  MMTIME t{};
  // At 150 ms, 8 samples a millisecond give 1200 samples, and 2 bytes each give 2400 bytes. A
  // request for SMPTE time is answered in bytes, with wType changed to say so, so callers must
  // read wType back before using the value.
  struct Kind {
    UINT asked, answered;
    DWORD value;  // at 150 ms
  };
  for (Kind k : {Kind{TIME_MS, TIME_MS, 150}, Kind{TIME_SAMPLES, TIME_SAMPLES, 1200}, Kind{TIME_BYTES, TIME_BYTES, 2400},
                 Kind{TIME_SMPTE, TIME_BYTES, 2400}}) {
    t.wType = k.asked;
    ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.wType, k.answered);
    // The union's members share storage, so cb reads whichever kind was answered. The integer
    // division allows a difference of 1 ms, 12 samples or 24 bytes.
    EXPECT_NEAR(t.u.cb, k.value, k.value / 100) << "asked " << k.asked;
  }
  ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  // Buffer 0 was already handed back and its message taken, so the loop starts at 1, the buffer
  // that Reset cut off in the middle.
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(h[i].dwFlags & WHDR_DONE) << i;
    EXPECT_FALSE(h[i].dwFlags & WHDR_INQUEUE) << i;
  }
  // PeekMessage does not wait, so the three messages must already be queued, in the order the
  // buffers were written. The clock check after them confirms that no playing time went by while
  // they were fetched.
  DWORD now = timeGetTime();
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(PeekMessage(&msg, SoundWindow(), MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) << i;
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&h[i]));
  }
  // A further message would mean that some buffer was reported done twice.
  EXPECT_FALSE(PeekMessage(&msg, SoundWindow(), MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE));
  EXPECT_LE(timeGetTime() - now, 5u);
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.sample, 0u);
  for (WAVEHDR& one : h) EXPECT_EQ(waveOutUnprepareHeader(device, &one, sizeof one), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  DrainMessages();
}

// One entry is added to both lists for each callback, so the same index in messages and headers
// describes the same call.
struct Heard {
  std::vector<UINT> messages;
  std::vector<DWORD_PTR> headers;
  DWORD_PTR instance = 0;
};

// The instance value given to waveOutOpen comes back here as the pointer to the Heard, which
// therefore has to outlive the device: closing calls this function once more.
void CALLBACK Listener(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR) {
  Heard* heard = reinterpret_cast<Heard*>(instance);
  heard->messages.push_back(message);
  heard->headers.push_back(header);
  heard->instance = instance;
}

TEST(WaveOutCallback, AFunctionHearsOpenEachDoneAndClose) {
  WAVEFORMATEX f = Pcm(2, 44100, 16);
  Heard heard;
  HWAVEOUT device;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&Listener),
                        reinterpret_cast<DWORD_PTR>(&heard), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  // Each buffer is 441 stereo frames, which is 882 samples or 1764 bytes. Both together last 20
  // ms, so the sleep of 25 ms outlasts them.
  std::vector<int16_t> data(441 * 2 * 2, 0);
  WAVEHDR h[2] = {};
  for (int i = 0; i < 2; ++i) {
    h[i].lpData = reinterpret_cast<LPSTR>(data.data() + 882 * i);
    h[i].dwBufferLength = 441 * 4;  // 10 ms
    ASSERT_EQ(waveOutPrepareHeader(device, &h[i], sizeof h[i]), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &h[i], sizeof h[i]), MMSYSERR_NOERROR);
  }
  Sleep(25);
  EXPECT_TRUE(h[0].dwFlags & WHDR_DONE);
  EXPECT_TRUE(h[1].dwFlags & WHDR_DONE);
  ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  std::vector<UINT> expected = {MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_DONE, MM_WOM_CLOSE};
  EXPECT_EQ(heard.messages, expected);
  // Stops the test here if calls are missing, since the lines below index into the list.
  ASSERT_EQ(heard.headers.size(), 4u);
  EXPECT_EQ(heard.headers[1], reinterpret_cast<DWORD_PTR>(&h[0]));
  EXPECT_EQ(heard.headers[2], reinterpret_cast<DWORD_PTR>(&h[1]));
  EXPECT_EQ(heard.instance, reinterpret_cast<DWORD_PTR>(&heard));
}

TEST(WaveOutPause, HoldsTheBuffersUntilRestart) {
  WAVEFORMATEX f = Pcm(1, 8000, 8);
  HWAVEOUT device;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<char> data(80, 0);  // 10 ms
  WAVEHDR h{};
  h.lpData = data.data();
  h.dwBufferLength = 80;
  ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  // Pausing before the write ensures that no part of the buffer plays early. The 30 ms slept next
  // are three times its length, so only the pause can keep it from being done.
  ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
  Sleep(30);
  EXPECT_FALSE(h.dwFlags & WHDR_DONE);
  ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
  // The 10 ms of sound start counting at the restart, so 15 ms are enough.
  Sleep(15);
  EXPECT_TRUE(h.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Compressed buffers that hold no whole block, or noise, play without harm:
// the short one is done at once, the noise for its blocks' length.
TEST(WaveOutCompressed, DamagedBuffersPlayWithoutHarm) {
  // IMA ADPCM, mono, 22.05 kHz, 256-byte blocks of 505 samples.
  struct {
    WAVEFORMATEX f;
    WORD samplesPerBlock;
  } ima{{WAVE_FORMAT_IMA_ADPCM, 1, 22050, 11155, 256, 4, 2}, 505};
  HWAVEOUT device;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &ima.f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<char> noise(256 * 4);
  // A fixed seed makes the same noise on each run, so a failure can be repeated. The
  // multiplication wraps in 32 bits and the top byte is kept.
  uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  WAVEHDR shortOne{}, noisy{};
  shortOne.lpData = noise.data();
  // 200 bytes are less than one block of 256, so there is nothing to decode and the buffer is done
  // by the time the write returns.
  shortOne.dwBufferLength = 200;
  noisy.lpData = noise.data();
  noisy.dwBufferLength = static_cast<DWORD>(noise.size());
  ASSERT_EQ(waveOutPrepareHeader(device, &shortOne, sizeof shortOne), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPrepareHeader(device, &noisy, sizeof noisy), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &shortOne, sizeof shortOne), MMSYSERR_NOERROR);
  EXPECT_TRUE(shortOne.dwFlags & WHDR_DONE);
  ASSERT_EQ(waveOutWrite(device, &noisy, sizeof noisy), MMSYSERR_NOERROR);
  // Four blocks hold 2020 samples, about 91.6 ms at 22050 Hz. The first sleep ends at 86 ms,
  // before the end of the sound, and the second at 96 ms, after it.
  Sleep(4 * 505 * 1000 / 22050 - 5);
  EXPECT_FALSE(noisy.dwFlags & WHDR_DONE);
  Sleep(10);
  EXPECT_TRUE(noisy.dwFlags & WHDR_DONE);
  MMTIME t{TIME_SAMPLES, {}};
  ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  // The short buffer adds nothing to the position; only the whole blocks count.
  EXPECT_EQ(t.u.sample, 4u * 505);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace orv::test
