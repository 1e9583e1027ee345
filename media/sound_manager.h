// The sound manager: the player's three sound channels (wave, MIDI, CD
// audio), each playing one sound at a time for the object that started it,
// with fades stepped through the event queue and channel volumes mapped
// onto the mixer's wave-out, synthesizer and CD lines. It answers the
// reserved code (0,0,2).
#pragma once

#include <cstdint>

#include "orvfile/object_code.h"
#include "platform/types.h"
#include "runtime/action_receiver.h"

class ORVCDPlayer;
class ORVMidiPlayer;
class ORVObject;
class ORVObjectAction;
class ORVWavePlayer;
class ORVWaveSource;

class ORVSoundManager : public ORVActionReceiver {
 public:
  // The channels, in the order of the channel volumes and fades.
  enum Channel : int32_t { kWaveChannel = 0, kCDChannel = 1, kMidiChannel = 2, kChannelCount = 3 };
  // The kind bits of the Stop and SetVolume actions.
  enum KindBit : uint8_t { kWaveKind = 1, kMidiKind = 2, kCDKind = 4 };

  ORVSoundManager();
  ~ORVSoundManager() override;
  ORVSoundManager(const ORVSoundManager&) = delete;
  ORVSoundManager& operator=(const ORVSoundManager&) = delete;

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  virtual BOOL HasWavePlayer();

  // Each Play answers the length in ms of what plays (-1 endless, 0 when it
  // does not play). The owner is told when its sound starts and stops.
  // The channel owns `source` from a successful PlayWave on.
  int32_t PlayWave(ORVWaveSource* source, int32_t* playNumber, ORVActionReceiver* owner, int32_t loops,
                   int32_t startMs, int32_t endMs);
  // The caller keeps `source`.
  int32_t PlayWaveSource(ORVWaveSource* source, ORVActionReceiver* owner, int32_t loops, int32_t startMs,
                         int32_t endMs);
  // The channel keeps a clone of the MIDI object while it plays.
  int32_t PlayMidi(ORVObject* midiObject, int32_t loops, int32_t fromMs, int32_t toMs);
  int32_t PlayCDAudio(ORVObject* cdObject, int32_t loops, int32_t fromTrack, int32_t toTrack);

  // A null filter stops whatever the channel plays.
  void StopWaveSource(ORVWaveSource* source);
  // Stops the wave channel when `playNumber` is its current play.
  void StopWave(int32_t playNumber);
  // The source is going away: the channel forgets it without a stop notice.
  void ReleaseWaveSource(ORVWaveSource* source);
  void StopMidi(ORVObject* midiObject);
  void StopCDAudio(ORVObject* cdObject);
  void StopAll();

  // Percent 0..100, clamped. A direct set ends the channel's fade.
  void SetWaveVolume(int32_t volume);
  void SetMidiVolume(int32_t volume);
  void SetCDVolume(int32_t volume);
  int32_t GetWaveVolume() const { return channelVolumes[kWaveChannel]; }
  int32_t GetMidiVolume() const { return channelVolumes[kMidiChannel]; }
  int32_t GetCDVolume() const { return channelVolumes[kCDChannel]; }

  // Fades run in steps of 100 ms; each applies only to the play named.
  void FadeWaveVolume(int32_t ms, int32_t target, int32_t playNumber);
  void FadeWaveSourceVolume(int32_t ms, int32_t target, ORVWaveSource* source);
  void FadeMidiVolume(int32_t ms, int32_t target, ORVObject* midiObject);
  void FadeCDVolume(int32_t ms, int32_t target, ORVObject* cdObject);

  // -1 when the channel plays no source or another one; the position in ms
  // while it plays; -2 when it finished on its own.
  int32_t GetWavePosition(ORVWaveSource* source);

  // The players tell the manager when they start and stop; the manager
  // passes it on to the channel's owner.
  void NotifyWaveStarted();
  void NotifyWaveStopped();
  void NotifyMidiStarted();
  void NotifyMidiStopped();
  void NotifyCDStarted();
  void NotifyCDStopped();

  ORVWavePlayer* GetWavePlayer() { return wavePlayer; }
  ORVMidiPlayer* GetMidiPlayer() { return midiPlayer; }
  ORVCDPlayer* GetCDPlayer() { return cdPlayer; }
  int32_t GetPlayNumber() const { return int32_t(playNumber); }

  // The mixer line of that component type set to left and right percent of
  // full scale; FALSE when no mixer device has the line.
  static BOOL SetMixerLineVolume(uint32_t componentType, int32_t left, int32_t right);
  // The line's volume in percent; FALSE when no device has the line.
  static BOOL GetMixerLineVolume(uint32_t componentType, int32_t* left, int32_t* right);
  void SaveMixerVolumes();
  void RestoreMixerVolumes();

  // Who started a channel's sound: its address; all zero when none.
  struct Owner {
    ORVObjectCode object{0, 0, 0};
    ORVObjectCode page{0, 0, 0};
    ORVObjectCode view{0, 0, 0};
    void Set(const ORVActionReceiver* receiver);
    bool IsNone() const;
    bool Is(const ORVActionReceiver* receiver) const;
  };

 private:
  struct Fade {
    uint32_t startTime = 0;
    int32_t duration = 0;
    int32_t startVolume = 0;
    int32_t targetVolume = 0;
    // Steps of another fade, or of one a direct set ended, do nothing.
    int32_t generation = 0;
    bool running = false;
  };
  // The saved volume of one line, as the mixer's raw values, so restoring
  // gives back exactly what was found.
  struct SavedLine {
    BOOL found = FALSE;
    uint32_t left = 0;
    uint32_t right = 0;
  };

  // The length of the wave channel's play, over the range it plays.
  int32_t WaveLength(int32_t loops, int32_t startMs, int32_t endMs);
  void SetChannelVolume(Channel channel, int32_t volume);
  void StartFade(Channel channel, int32_t ms, int32_t target);
  void FadeStep(Channel channel, int32_t generation);
  BOOL ReceiveStop(ORVObjectAction* action);
  BOOL ReceiveSetVolume(ORVObjectAction* action);
  void Notify(const Owner& owner, uint32_t verb);
  void ForgetWaveSource();
  void DeleteMidiObject();

  ORVWavePlayer* wavePlayer = nullptr;
  ORVMidiPlayer* midiPlayer = nullptr;
  ORVCDPlayer* cdPlayer = nullptr;
  ORVWaveSource* waveSource = nullptr;
  uint8_t ownsWaveSource = 0;
  uint32_t playNumber = 0;
  ORVObject* midiObject = nullptr;
  // The CD object is known only by its address (cdOwner): a page may delete
  // it while its track plays.
  SavedLine savedMixerVolumes[3];
  int32_t channelVolumes[kChannelCount] = {100, 100, 100};
  Fade fades[kChannelCount];
  Owner waveOwner;
  Owner midiOwner;
  Owner cdOwner;
};

namespace orv::media {
// Has the player's application make its sound manager at start-up, before
// the publication is read.
void InstallSoundManagerFactory();
}  // namespace orv::media
