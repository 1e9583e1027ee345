/*
 * Renders MIDI events to 16-bit stereo with FluidSynth and shares one synthesizer between the
 * callers that start plays and the callback that pulls sound. Ready has to succeed first: it loads
 * the font and registers Render as that callback. Play then makes a sequencer current, and Render
 * lets it drive the synthesizer, or runs the synthesizer alone when none is current. The port
 * touches synth_ and current_ under lock_, which also keeps calls into the shared FluidSynth
 * instance from overlapping.
 */
#include "platform/mm/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backend/audio.h"

namespace orv::platform {
namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// How long a synthesizer with no voice left keeps rendering its reverb.
constexpr size_t kTailFrames = 2 * audio::kRate;

std::string& FontPath() {
  static std::string path = kDefaultSoundFont;
  return path;
}

int16_t ToSample(float v) {
  // Full scale is 32767, so 1.0 gives 32767 and -1.0 gives -32767; louder input is clamped,
  // because converting an out-of-range float to int16_t is undefined.
  float scaled = std::nearbyint(v * 32767.0f);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// The library's messages would land on the player's stderr; failures are
// answered to the caller instead.
void QuietLibrary() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

const std::string& SoundFontPath() { return FontPath(); }
void SetSoundFontPath(const std::string& path) { FontPath() = path; }
bool SoundFontPresent() {
  QuietLibrary();
  return fluid_is_soundfont(FontPath().c_str()) != 0;
}

struct MidiSynth::Engine {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::vector<float> left, right;
  ~Engine() {
    // The synthesizer goes before its settings, because FluidSynth requires the settings to
    // outlive it.
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

MidiSynth::MidiSynth(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
MidiSynth::~MidiSynth() = default;

std::unique_ptr<MidiSynth> MidiSynth::Make(int rate, std::string* error) {
  if (!SoundFontPresent()) {
    if (error) *error = "no sound font at " + FontPath();
    return nullptr;
  }
  // From here on each early return frees what was made so far through Engine's destructor.
  auto engine = std::make_unique<Engine>();
  engine->settings = new_fluid_settings();
  if (!engine->settings) {
    if (error) *error = "no synthesizer settings";
    return nullptr;
  }
  // Set before new_fluid_synth, which reads these values when the synthesizer is created.
  fluid_settings_setnum(engine->settings, "synth.sample-rate", rate);
  fluid_settings_setint(engine->settings, "synth.cpu-cores", 1);
  // Turns off FluidSynth's own locking, so calls must be serialised outside; MidiPort does it with
  // lock_.
  fluid_settings_setint(engine->settings, "synth.threadsafe-api", 0);
  engine->synth = new_fluid_synth(engine->settings);
  if (!engine->synth || fluid_synth_sfload(engine->synth, FontPath().c_str(), 1) == FLUID_FAILED) {
    if (error) *error = "the sound font " + FontPath() + " does not load";
    return nullptr;
  }
  return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(engine)));
}

void MidiSynth::Reset() {
  fluid_synth_system_reset(engine_->synth);
  quietFrames_ = 0;
}

void MidiSynth::Send(const MidiEvent& e) {
  fluid_synth_t* s = engine_->synth;
  int channel = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, channel, e.data1); break;
    case 0x90: fluid_synth_noteon(s, channel, e.data1, e.data2); break;
    case 0xA0: fluid_synth_key_pressure(s, channel, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(s, channel, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(s, channel, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(s, channel, e.data1); break;
    // The bend is 14 bits, low seven first: data1 0 and data2 64 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(s, channel, e.data1 | (e.data2 << 7)); break;
    default: break;
  }
  quietFrames_ = 0;
}

void MidiSynth::AllNotesOff() {
  // Controller 64 is the sustain pedal. It is released first, since a held pedal would keep notes
  // sounding after their note-off.
  for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(engine_->synth, channel, 64, 0);
  fluid_synth_all_notes_off(engine_->synth, -1);
}

void MidiSynth::Synthesize(int16_t* frames, size_t count) {
  // The silence limit is tested before the block is rendered and the block is counted after it, so
  // the tail can run over kTailFrames by part of a block. Past the limit the output is plain zeros
  // until Send or Reset clears the counter or a voice becomes active.
  if (fluid_synth_get_active_voice_count(engine_->synth) > 0) {
    quietFrames_ = 0;
  } else if (quietFrames_ >= kTailFrames) {
    std::fill(frames, frames + 2 * count, int16_t{0});
    return;
  }
  engine_->left.resize(count);
  engine_->right.resize(count);
  fluid_synth_write_float(engine_->synth, static_cast<int>(count), engine_->left.data(), 0, 1,
                          engine_->right.data(), 0, 1);
  for (size_t i = 0; i < count; ++i) {
    frames[2 * i] = ToSample(engine_->left[i]);
    frames[2 * i + 1] = ToSample(engine_->right[i]);
  }
  quietFrames_ += count;
}

MidiPort& MidiPort::Get() {
  // The audio thread may pull from the port while the process exits.
  static MidiPort* port = new MidiPort;
  return *port;
}

bool MidiPort::Ready(std::string* error) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (synth_) return true;
  }
  // Loading the font takes a while: not under the lock the audio thread
  // takes.
  std::unique_ptr<MidiSynth> synth = MidiSynth::Make(audio::kRate, error);
  if (!synth) return false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    synth_ = std::move(synth);
  }
  if (!attached_) {
    attached_ = true;
    // attached_ survives Release, so a later Ready replaces the synthesizer without registering
    // the callback again. The captured pointer stays valid because Get never deletes the port.
    audio::SetSynthesizer([this](int16_t* frames, size_t count) { Render(frames, count); });
  }
  return true;
}

bool MidiPort::Busy(const MidiSequencer* other) const {
  std::lock_guard<std::mutex> guard(lock_);
  return current_ && current_.get() != other && current_->Playing();
}

void MidiPort::Play(std::shared_ptr<MidiSequencer> sequencer, uint64_t fromUs, uint64_t toUs) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!synth_) return;
  // Another sequence is silenced before it is replaced. The same one is left alone here, since
  // Start stops a play that is still running.
  if (current_ && current_ != sequencer) current_->Stop(*synth_);
  current_ = std::move(sequencer);
  current_->Start(fromUs, toUs, audio::kRate, *synth_);
}

void MidiPort::Stop(const MidiSequencer* sequencer) {
  std::lock_guard<std::mutex> guard(lock_);
  // Compares identity, so a sequencer that has already been replaced cannot stop its successor.
  if (!synth_ || !current_ || current_.get() != sequencer) return;
  current_->Stop(*synth_);
  current_.reset();
}

void MidiPort::Render(int16_t* frames, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!synth_) {
    std::fill(frames, frames + 2 * count, int16_t{0});
    return;
  }
  if (current_) {
    // A sequence that reached its end stays current; its Render then just passes the frames on to
    // the synthesizer, which lets the notes die away.
    current_->Render(*synth_, frames, count);
  } else {
    synth_->Synthesize(frames, count);
  }
}

void MidiPort::Release() {
  std::lock_guard<std::mutex> guard(lock_);
  // Until the next successful Ready, Render gives silence and Play returns without doing anything.
  current_.reset();
  synth_.reset();
}

}  // namespace orv::platform
