// Sound objects: page objects without a picture that play a sound on one of
// the sound manager's channels (a wave resource child, a MIDI file, tracks
// of the audio CD). They start with their page or on a Play action, can stop
// the other channels first, fade in and out, and pass the manager's started
// and stopped notices on as the broadcasts 700 and 701.
#pragma once

#include <cstdint>

#include "library/string.h"
#include "platform/types.h"
#include "runtime/object.h"

class ORVSoundObjectAction;
class ORVPageInstance;

namespace orv::classid {
constexpr uint32_t kWaveObject = 2u | 0u << 16;
constexpr uint32_t kMidiObject = 2u | 1u << 16;
constexpr uint32_t kCDAudioObject = 2u | 2u << 16;
}  // namespace orv::classid

class ORVSoundManager;

class ORVSoundObject : public ORVObject {
 public:
  class ORVSoundProperties : public ORVObject::ORVObjectObjectProperties {
   public:
    // Flag bits.
    static constexpr uint32_t kPlayWhenShown = 0x2;
    static constexpr uint32_t kStopWaveFirst = 0x4;
    static constexpr uint32_t kStopMidiFirst = 0x8;
    static constexpr uint32_t kStopCDFirst = 0x10;
    static constexpr uint32_t kStopOnDetach = 0x20;

    // The events, then flags and loops (required) and the tolerant rest.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    void CopyFrom(const ORVObjectProperties& other) override;

    uint32_t flags = 0;
    int16_t loops = 0;
    int32_t start = 0;  // ms; the CD's first track
    int32_t end = -1;   // ms, -1 the end; the CD's last track
    int16_t volume = 100;
    int32_t fadeIn = 0;   // ms
    int32_t fadeOut = 0;  // ms
  };

  ORVSoundObject(uint32_t classId, int32_t number) : ORVObject(classId, number) {}

  virtual ORVSoundProperties* GetSoundProperties() = 0;

  // Play, Stop and SetVolume on the kind's channel; Pause and Resume where
  // the kind takes them; the manager's started and stopped notices.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  // MIDI and CD: play when asked to at attach (the wave kind needs its sound).
  void Attach(ORVPageInstance* instance, int32_t flag) override;
  // Stops the kind's channel for this object when the record asks so.
  void Detach(int32_t flag) override;
  void Show(int32_t depth) override;
  void Hide(int32_t depth) override;

 protected:
  ORVSoundObject(const ORVSoundObject& source) : ORVObject(source) {}

  // The channel stops the record asks for, then Play on this object.
  void RequestPlay();
  // Flag 0x2, attached visible, in an interactive view.
  bool ShouldPlayOnAttach(int32_t flag);

  // The kind's channel of the sound manager. PlayOnChannel answers the
  // length in ms (-1 endless, 0 not playing).
  virtual BOOL HasSound() { return TRUE; }
  virtual int32_t PlayOnChannel(ORVSoundManager& manager, const ORVSoundObjectAction& action) = 0;
  virtual void StopChannel(ORVSoundManager& manager) = 0;
  virtual void SetChannelVolume(ORVSoundManager& manager, int32_t volume) = 0;
  virtual void FadeChannel(ORVSoundManager& manager, int32_t ms, int32_t target) = 0;
  virtual int32_t GetChannelVolume(ORVSoundManager& manager) = 0;
  // The manager's notices of the kind's channel.
  virtual uint32_t StartedNotice() const = 0;
  virtual uint32_t StoppedNotice() const = 0;
  virtual bool TakesPause() const { return true; }

 private:
  void Play(ORVSoundManager& manager, const ORVSoundObjectAction& action);
  void Stop(ORVSoundManager& manager, const ORVSoundObjectAction& action);
  // A Stop with fade time `ms`, addressed to this object.
  ORVSoundObjectAction* MakeStop(int32_t ms) const;
};

// Plays its first resource child on the wave channel.
class ORVWaveObject : public ORVSoundObject {
 public:
  class ORVWaveProperties : public ORVSoundProperties {
   public:
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
  };

  ORVWaveObject(uint32_t classId, int32_t number) : ORVSoundObject(classId, number) {}

  virtual BOOL IsWave() { return TRUE; }
  virtual ORVWaveProperties* GetWaveProperties() = 0;
  ORVSoundProperties* GetSoundProperties() override { return GetWaveProperties(); }

  // Takes its sound (the first resource child) before it may play.
  void Attach(ORVPageInstance* instance, int32_t flag) override;

  int32_t GetPlayNumber() const { return playNumber; }

 protected:
  ORVWaveObject(const ORVWaveObject& source) : ORVSoundObject(source) {}

  BOOL HasSound() override;
  int32_t PlayOnChannel(ORVSoundManager& manager, const ORVSoundObjectAction& action) override;
  void StopChannel(ORVSoundManager& manager) override;
  void SetChannelVolume(ORVSoundManager& manager, int32_t volume) override;
  void FadeChannel(ORVSoundManager& manager, int32_t ms, int32_t target) override;
  int32_t GetChannelVolume(ORVSoundManager& manager) override;
  uint32_t StartedNotice() const override;
  uint32_t StoppedNotice() const override;

 private:
  int32_t playNumber = -1;
};

// Plays an external MIDI file (its first resource child) on the sequencer.
class ORVMidiObject : public ORVSoundObject {
 public:
  class ORVMidiProperties : public ORVSoundProperties {
   public:
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
  };

  ORVMidiObject(uint32_t classId, int32_t number) : ORVSoundObject(classId, number) {}

  virtual BOOL IsMidi() { return TRUE; }
  virtual ORVMidiProperties* GetMidiProperties() = 0;
  ORVSoundProperties* GetSoundProperties() override { return GetMidiProperties(); }

  // The MIDI file's path: the first resource child, an external file.
  // FALSE (and `path` empty) when there is none.
  BOOL GetFilePath(KZString& path);

 protected:
  ORVMidiObject(const ORVMidiObject& source) : ORVSoundObject(source) {}

  int32_t PlayOnChannel(ORVSoundManager& manager, const ORVSoundObjectAction& action) override;
  void StopChannel(ORVSoundManager& manager) override;
  void SetChannelVolume(ORVSoundManager& manager, int32_t volume) override;
  void FadeChannel(ORVSoundManager& manager, int32_t ms, int32_t target) override;
  int32_t GetChannelVolume(ORVSoundManager& manager) override;
  uint32_t StartedNotice() const override;
  uint32_t StoppedNotice() const override;
};

// Plays tracks of the audio CD.
class ORVCDAudioObject : public ORVSoundObject {
 public:
  class ORVCDAudioProperties : public ORVSoundProperties {
   public:
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
  };

  ORVCDAudioObject(uint32_t classId, int32_t number) : ORVSoundObject(classId, number) {}

  virtual BOOL IsCDAudio() { return TRUE; }
  virtual ORVCDAudioProperties* GetCDAudioProperties() = 0;
  ORVSoundProperties* GetSoundProperties() override { return GetCDAudioProperties(); }

 protected:
  ORVCDAudioObject(const ORVCDAudioObject& source) : ORVSoundObject(source) {}

  int32_t PlayOnChannel(ORVSoundManager& manager, const ORVSoundObjectAction& action) override;
  void StopChannel(ORVSoundManager& manager) override;
  void SetChannelVolume(ORVSoundManager& manager, int32_t volume) override;
  void FadeChannel(ORVSoundManager& manager, int32_t ms, int32_t target) override;
  int32_t GetChannelVolume(ORVSoundManager& manager) override;
  uint32_t StartedNotice() const override;
  uint32_t StoppedNotice() const override;
  bool TakesPause() const override { return false; }
};

// A leaf of the class registry: a kind with its record embedded; clones
// copy the record.
template <typename Leaf, typename Kind, typename Record>
class ORVSoundLeaf : public Kind {
 public:
  ORVSoundLeaf(uint32_t classId, int32_t number) : Kind(classId, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override { return new Leaf(static_cast<const Leaf&>(*this)); }

 protected:
  ORVSoundLeaf(const ORVSoundLeaf& source) : Kind(source) { properties.CopyFrom(source.properties); }
  Record properties;
};

// The leaves for class ids (2,0), (2,1) and (2,2).
class ORVPlayerWaveObject
    : public ORVSoundLeaf<ORVPlayerWaveObject, ORVWaveObject, ORVWaveObject::ORVWaveProperties> {
 public:
  using ORVSoundLeaf::ORVSoundLeaf;
  ORVWaveProperties* GetWaveProperties() override { return &properties; }
};

class ORVPlayerMidiObject
    : public ORVSoundLeaf<ORVPlayerMidiObject, ORVMidiObject, ORVMidiObject::ORVMidiProperties> {
 public:
  using ORVSoundLeaf::ORVSoundLeaf;
  ORVMidiProperties* GetMidiProperties() override { return &properties; }
};

class ORVPlayerCDAudioObject
    : public ORVSoundLeaf<ORVPlayerCDAudioObject, ORVCDAudioObject, ORVCDAudioObject::ORVCDAudioProperties> {
 public:
  using ORVSoundLeaf::ORVSoundLeaf;
  ORVCDAudioProperties* GetCDAudioProperties() override { return &properties; }
};

namespace orv {
// Registers the three sound-object leaves with the class registry.
void RegisterSoundObjectClasses();
}  // namespace orv
