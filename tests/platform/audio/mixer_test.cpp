// The layer's mixer: the walk the sound manager makes to find a line's
// volume control, the controls' answers, and volumes scaling the output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/platform/audio/wave_out_player.h"

namespace orv::test {
namespace {

// The first volume control of the line of a component type, as the sound
// manager finds it; 0 when there is none.
DWORD VolumeControl(DWORD componentType, DWORD* channels) {
  // The line is looked up first because its ID and control count are needed to ask for the
  // controls.
  MIXERLINE line{};
  line.cbStruct = sizeof line;
  line.dwComponentType = componentType;
  if (mixerGetLineInfo(nullptr, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
    return 0;
  // Sized from the count just returned, since the next call fills the array through a plain
  // pointer; it must not be resized after that.
  std::vector<MIXERCONTROL> controls(line.cControls);
  MIXERLINECONTROLS lc{};
  lc.cbStruct = sizeof lc;
  lc.dwLineID = line.dwLineID;
  lc.cControls = line.cControls;
  lc.cbmxctrl = sizeof(MIXERCONTROL);
  lc.pamxctrl = controls.data();
  if (mixerGetLineControls(nullptr, &lc, MIXER_GETLINECONTROLSF_ALL) != MMSYSERR_NOERROR) return 0;
  *channels = line.cChannels;
  for (const MIXERCONTROL& c : controls)
    if (c.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME) return c.dwControlID;
  // Zero stands for "none", so a real control needs a nonzero ID. `*channels` is already set on
  // this path but not on the earlier ones.
  return 0;
}

// Details of both channels (or one) of a volume control.
struct Volume {
  // `d.paDetails` points at `v` in the same object, so a copied Volume would still refer to the
  // original's values. There is room for two channels only.
  MIXERCONTROLDETAILS_UNSIGNED v[2] = {};
  MIXERCONTROLDETAILS d{};
  Volume(DWORD control, DWORD channels) {
    d.cbStruct = sizeof d;
    d.dwControlID = control;
    d.cChannels = channels;
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    d.paDetails = v;
  }
};

// With `channels` at 1, only `left` is offered to the mixer; `right` is stored but lies outside
// the count.
MMRESULT SetVolume(DWORD control, DWORD channels, DWORD left, DWORD right) {
  Volume volume(control, channels);
  volume.v[0].dwValue = left;
  volume.v[1].dwValue = right;
  return mixerSetControlDetails(nullptr, &volume.d, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

// Both outputs are written even when the call fails, so check the result before using them.
MMRESULT GetVolume(DWORD control, DWORD channels, DWORD* left, DWORD* right) {
  Volume volume(control, channels);
  MMRESULT r = mixerGetControlDetails(nullptr, &volume.d, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE);
  *left = volume.v[0].dwValue;
  *right = volume.v[1].dwValue;
  return r;
}

TEST(Mixer, HasOneDeviceWithAStereoVolumeOnEachOfItsThreeLines) {
  ASSERT_EQ(mixerGetNumDevs(), 1u);
  MIXERCAPS caps{};
  ASSERT_EQ(mixerGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.cDestinations, 1u);
  EXPECT_EQ(mixerGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  std::vector<DWORD> ids;
  for (DWORD type : {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
                     MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}) {
    DWORD channels = 0;
    DWORD id = VolumeControl(type, &channels);
    ASSERT_NE(id, 0u) << type;
    EXPECT_EQ(channels, 2u);
    DWORD l, r;
    ASSERT_EQ(GetVolume(id, 2, &l, &r), MMSYSERR_NOERROR);
    // A volume outlasts the call that sets it. This expects full volume, which is why the other
    // tests put their lines back to 65535.
    EXPECT_EQ(l, 65535u);
    EXPECT_EQ(r, 65535u);
    ids.push_back(id);
  }
  // Each line has its own control.
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  DWORD channels;
  EXPECT_EQ(VolumeControl(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, &channels), 0u);
}

TEST(Mixer, SetsAndReadsBackEachChannelAndRefusesWhatItDoesNotHave) {
  DWORD channels;
  DWORD cd = VolumeControl(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, &channels);
  // The two values differ so that swapped channels would show up on reading back.
  ASSERT_EQ(SetVolume(cd, 2, 52428, 39321), MMSYSERR_NOERROR);  // 80 % and 60 %
  DWORD l, r;
  ASSERT_EQ(GetVolume(cd, 2, &l, &r), MMSYSERR_NOERROR);
  EXPECT_EQ(l, 52428u);
  EXPECT_EQ(r, 39321u);
  // One value sets both channels; beyond the bounds it is held at them.
  ASSERT_EQ(SetVolume(cd, 1, 70000, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(GetVolume(cd, 2, &l, &r), MMSYSERR_NOERROR);
  EXPECT_EQ(l, 65535u);
  // The right side is 65535 although 0 was passed for it: the count was 1, so the left value,
  // 70000 held at 65535, went to both.
  EXPECT_EQ(r, 65535u);
  EXPECT_EQ(SetVolume(99, 2, 1, 1), MIXERR_INVALCONTROL);
  // The details array holds two values, so a count of three has to be refused before a third is
  // read.
  EXPECT_EQ(SetVolume(cd, 3, 1, 1), MMSYSERR_INVALPARAM);
  MIXERLINE line{};
  line.cbStruct = sizeof line;
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
  EXPECT_EQ(mixerGetLineInfo(nullptr, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MIXERR_INVALLINE);
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  // Without MIXER_OBJECTF_HMIXER the first argument is a device number, not a handle; 1 is past
  // the only device, 0.
  EXPECT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(1), &line, MIXER_GETLINEINFOF_COMPONENTTYPE),
            MMSYSERR_BADDEVICEID);
  // Too small for the structure, while the component type is still valid, so the size alone causes
  // the refusal. It is restored before `line` is used again.
  line.cbStruct = 8;
  EXPECT_EQ(mixerGetLineInfo(nullptr, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_INVALPARAM);
  // An open handle reaches the same lines.
  HMIXER mixer;
  ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  line.cbStruct = sizeof line;
  EXPECT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                             MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
            MMSYSERR_NOERROR);
  EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
  // The second close shows that the first one made the handle invalid.
  EXPECT_EQ(mixerClose(mixer), MMSYSERR_INVALHANDLE);
}

TEST(Mixer, WaveOutVolumesScaleTheOutputChannelByChannel) {
  std::string source = SoundPath("volume.wav");
  ASSERT_TRUE(Sox("-n -r 44100 -c 2 -b 16 " + source + " synth 0.1 sine 440 sine 660"));
  WaveFile wave;
  ASSERT_TRUE(ReadWave(source, &wave));
  std::remove(source.c_str());
  DWORD channels;
  DWORD control = VolumeControl(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, &channels);
  ASSERT_EQ(SetVolume(control, 2, 32768, 16384), MMSYSERR_NOERROR);
  Playback p = PlayWave(wave, 44100);
  // Restored before the samples are checked, because a failed ASSERT leaves the test at once and
  // would keep the lowered volume for later tests.
  ASSERT_EQ(SetVolume(control, 2, 65535, 65535), MMSYSERR_NOERROR);
  std::vector<int16_t> in = wave.Samples();
  // The recording may run longer than the source but not shorter, or the loop would read past its
  // end.
  ASSERT_GE(p.recorded.size(), in.size());
  for (size_t i = 0; i < in.size(); i += 2) {
    // Multiplying first keeps the precision, and 32767 * 32768 still fits an int. A sample of 1000
    // gives 500 on the left and 250 on the right, with fractions cut toward zero.
    ASSERT_EQ(p.recorded[i], in[i] * 32768 / 65535) << "left " << i;
    ASSERT_EQ(p.recorded[i + 1], in[i + 1] * 16384 / 65535) << "right " << i;
  }
}

TEST(Mixer, TheSynthesizerMixesUnderItsOwnLine) {
  DWORD channels;
  DWORD synth = VolumeControl(MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, &channels);
  ASSERT_EQ(SetVolume(synth, 2, 65535, 0), MMSYSERR_NOERROR);
  std::string path = SoundPath("synth.wav");
  uint64_t calls = 0;
  // `count` is in frames of two interleaved samples, so `calls` adds up frames, not calls. It is
  // captured by reference and must outlive the synthesizer's use.
  orv::platform::audio::SetSynthesizer([&calls](int16_t* frames, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      frames[2 * i] = 12000;
      frames[2 * i + 1] = -12000;
    }
    calls += count;
  });
  // Recording starts after the synthesizer is set and stops before it is removed; otherwise frames
  // without it could reach the file and fail the check for 12000.
  ASSERT_TRUE(orv::platform::audio::RecordTo(path.c_str()));
  Sleep(100);
  orv::platform::audio::RecordTo("");
  orv::platform::audio::SetSynthesizer(nullptr);
  Sleep(10);
  ASSERT_EQ(SetVolume(synth, 2, 65535, 65535), MMSYSERR_NOERROR);
  WaveFile out;
  ASSERT_TRUE(ReadWave(path, &out));
  std::remove(path.c_str());
  std::vector<int16_t> s = out.Samples();
  // 100 ms of output, the left at full volume, the right silenced.
  EXPECT_NEAR(static_cast<double>(s.size()), 4410 * 2, 2 * 45);
  for (size_t i = 0; i < s.size(); i += 2) {
    ASSERT_EQ(s[i], 12000) << i;
    ASSERT_EQ(s[i + 1], 0) << i;
  }
  // The synthesizer must have supplied at least as many frames as were recorded; halving turns
  // samples into frames.
  EXPECT_GE(calls, s.size() / 2);
}

}  // namespace
}  // namespace orv::test
