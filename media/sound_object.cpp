/*
 * Turns a page object's stored sound settings into plays, stops and fades on one channel of the
 * sound manager. RequestPlay sends a Play action, which ReceiveAction hands to Play; Play sets the
 * volume, starts the channel and posts a delayed Stop when a fade-out is wanted. The base class
 * holds this sequence, while the wave, MIDI and CD kinds supply the channel calls and the notice
 * codes. The channel's notices come back through ReceiveAction and go out as sync broadcasts.
 */
#include "media/sound_object.h"

#include <algorithm>

#include "media/sound_manager.h"
#include "media/wave_source.h"
#include "orvfile/class_registry.h"
#include "orvfile/record_reader.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/resource_object.h"
#include "runtime/view.h"

namespace {

ORVSoundManager* Manager() { return gORVApp ? gORVApp->GetSoundManager() : nullptr; }

// An action of the sound manager's own, concerning no view or page.
void ExecuteOnManager(uint32_t verb) {
  // Uses gORVApp untested, so the caller must have checked it, as RequestPlay does.
  ORVObjectAction action;
  action.target = orv::code::kSoundManager;
  action.actionCode = verb;
  action.viewCode = action.pageCode = orv::code::kNone;
  gORVApp->ExecuteAction(&action);
}

template <typename T>
ORVCodedObject* FromFile(uint32_t classId, int32_t number) {
  return new T(classId, number);
}

}  // namespace

// ---- ORVSoundObject ----------------------------------------------------------

void ORVSoundObject::ORVSoundProperties::Read(ORVFile& file) {
  // The base part comes first in the record, so it must be read before the sound fields.
  ORVObject::ORVObjectObjectProperties::Read(file);
  ORVRecordReader reader(file);
  flags = reader.U8();
  loops = reader.I16();
  reader.Require();
  // From here on a short record is accepted: each absent field takes the default given, so a
  // record ending after loops plays the whole sound at volume 100 without fades.
  start = reader.I32Or(0);
  end = reader.I32Or(-1);
  volume = reader.I16Or(100);
  fadeIn = reader.I32Or(0);
  fadeOut = reader.I32Or(0);
}

void ORVSoundObject::ORVSoundProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* o = dynamic_cast<const ORVSoundProperties*>(&other);
  // A record of another type, or this one itself, changes nothing, the base part included.
  if (!o || o == this) return;
  flags = 0;
  // Copies the bits 0x1 to 0x20 one by one and drops higher ones: flags of 0x62 become 0x22 in the
  // copy.
  for (uint32_t bit = 0x1; bit <= kStopOnDetach; bit <<= 1) flags |= o->flags & bit;
  loops = o->loops;
  start = o->start;
  end = o->end;
  volume = o->volume;
  fadeIn = o->fadeIn;
  fadeOut = o->fadeOut;
  ORVObject::ORVObjectObjectProperties::CopyFrom(other);
}

void ORVSoundObject::RequestPlay() {
  ORVSoundProperties* p = GetSoundProperties();
  if (!p || !gORVApp) return;
  static const struct {
    uint32_t flag;
    uint32_t verb;
  } kStops[] = {{ORVSoundProperties::kStopWaveFirst, orv::action::kStopWave},
                {ORVSoundProperties::kStopMidiFirst, orv::action::kStopMidi},
                {ORVSoundProperties::kStopCDFirst, orv::action::kStopCD}};
  // The stops are executed before the Play is built, so they cannot end the sound about to start.
  // Flags of 0x14 stop the wave channel, then the CD.
  for (const auto& stop : kStops)
    if (p->flags & stop.flag) ExecuteOnManager(stop.verb);
  ORVSoundObjectAction play;
  play.target = code;
  play.actionCode = orv::action::kPlay;
  play.viewCode = viewCode;
  play.pageCode = pageCode;
  play.start = p->start;
  play.end = p->end;
  play.loops = p->loops;
  gORVApp->ExecuteAction(&play);
}

bool ORVSoundObject::ShouldPlayOnAttach(int32_t flag) {
  ORVSoundProperties* p = GetSoundProperties();
  // A non-zero `flag` alone is not enough: the object must also have a view, and that view must be
  // interactive.
  return p && (p->flags & ORVSoundProperties::kPlayWhenShown) && flag && view && view->IsInteractive();
}

void ORVSoundObject::Attach(ORVPageInstance* instance, int32_t flag) {
  ORVObject::Attach(instance, flag);
  if (ShouldPlayOnAttach(flag)) RequestPlay();
}

void ORVSoundObject::Detach(int32_t flag) {
  ORVSoundProperties* p = GetSoundProperties();
  if (p && (p->flags & ORVSoundProperties::kStopOnDetach))
    if (ORVSoundManager* m = Manager()) StopChannel(*m);
  ORVObject::Detach(flag);
}

void ORVSoundObject::Show(int32_t depth) {
  ORVSoundProperties* p = GetSoundProperties();
  // Showing needs only the record's flag; the view is not tested as it is on attach.
  if (p && (p->flags & ORVSoundProperties::kPlayWhenShown)) RequestPlay();
  ORVObject::Show(depth);
}

void ORVSoundObject::Hide(int32_t depth) { ORVObject::Hide(depth); }

BOOL ORVSoundObject::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action) return FALSE;
  const uint32_t verb = action->actionCode;
  ORVSoundManager* m = Manager();
  // Only a sound action carries the fade, volume and range fields used below. Other actions, or a
  // missing manager, skip to the notices and then the base class.
  if (auto* sound = dynamic_cast<ORVSoundObjectAction*>(action); sound && m) {
    switch (verb) {
      case orv::action::kPlay:
        Play(*m, *sound);
        return TRUE;
      case orv::action::kStop:
        Stop(*m, *sound);
        return TRUE;
      case orv::action::kSetVolume:
        // A relative volume is added to the channel's current one: -20 on a channel at 70 fades to
        // 50.
        FadeChannel(*m, sound->fadeTime, sound->relative ? sound->volume + GetChannelVolume(*m) : sound->volume);
        return TRUE;
      case orv::action::kPause:
      case orv::action::kResume:
        // A kind that takes no pause, such as the CD, leaves the action to the base class.
        if (TakesPause()) return TRUE;
        break;
      default:
        break;
    }
  }
  if (verb == StartedNotice()) {
    SendSyncStarted();
    return TRUE;
  }
  if (verb == StoppedNotice()) {
    SendSyncStopped();
    return TRUE;
  }
  return ORVObject::ReceiveAction(action, context);
}

void ORVSoundObject::Play(ORVSoundManager& m, const ORVSoundObjectAction& action) {
  ORVSoundProperties* p = GetSoundProperties();
  // Without a sound there is nothing to set the channel's volume for.
  if (!p || !HasSound()) return;
  // Set before the start so that the first moments are not heard at the previous sound's volume;
  // with a fade-in the sound starts silent.
  SetChannelVolume(m, p->fadeIn != 0 ? 0 : p->volume);
  const int32_t length = PlayOnChannel(m, action);
  // Not playing (0) or endless (-1): nothing to fade in, nothing ends.
  if (length == 0) return;
  // Must follow PlayOnChannel, since a fade applies to a named play and the wave kind learns its
  // play number there. An endless sound fades in too; only the fade-out needs a known length.
  if (p->fadeIn != 0) FadeChannel(m, p->fadeIn, p->volume);
  if (p->fadeOut == 0 || length < 0 || !gORVApp) return;
  // A fade longer than the sound starts at once.
  const int32_t delay = std::max(0, length - p->fadeOut);
  gORVApp->PostAction(uint32_t(delay), MakeStop(p->fadeOut), nullptr);
}

void ORVSoundObject::Stop(ORVSoundManager& m, const ORVSoundObjectAction& action) {
  if (action.fadeTime == 0) {
    StopChannel(m);
    return;
  }
  // The channel plays on while it fades to silence, so a second Stop has to end it.
  FadeChannel(m, action.fadeTime, 0);
  if (!gORVApp) return;
  // The same Stop without a fade ends the sound when the fade is over.
  auto* final = static_cast<ORVSoundObjectAction*>(action.Clone());
  // Zero sends the posted copy into the direct branch above; with the fade time kept, each Stop
  // would post another.
  final->fadeTime = 0;
  gORVApp->PostAction(uint32_t(action.fadeTime), final, nullptr);
}

ORVSoundObjectAction* ORVSoundObject::MakeStop(int32_t ms) const {
  // Allocated on the heap because it is posted and has to outlive the Play call that makes it.
  auto* stop = new ORVSoundObjectAction;
  stop->target = code;
  stop->actionCode = orv::action::kStop;
  stop->viewCode = viewCode;
  stop->pageCode = pageCode;
  stop->fadeTime = ms;
  return stop;
}

// ---- ORVWaveObject -----------------------------------------------------------

void ORVWaveObject::Attach(ORVPageInstance* instance, int32_t flag) {
  // Calls ORVObject::Attach, bypassing the sound class's version, which would request the play
  // before the resource is acquired below.
  ORVObject::Attach(instance, flag);
  ORVResourceObject* child = GetNthResourceChild(0);
  if (!child) return;
  child->AcquireResource(0);
  // Without a resource no request is made, so the record's channel stops are not carried out for a
  // sound that cannot play.
  if (child->GetResource() && ShouldPlayOnAttach(flag)) RequestPlay();
}

BOOL ORVWaveObject::HasSound() {
  ORVResourceObject* child = GetNthResourceChild(0);
  return child && child->GetResource() ? TRUE : FALSE;
}

int32_t ORVWaveObject::PlayOnChannel(ORVSoundManager& m, const ORVSoundObjectAction& action) {
  // The child is not tested here: Play calls HasSound first, and any other caller must do the
  // same.
  auto* source = new ORVResourceWaveSource(GetNthResourceChild(0)->GetResource());
  // The manager receives the address of playNumber; later stops and fades pass that number, so
  // they do not touch a play started by another object.
  const int32_t length = m.PlayWave(source, &playNumber, this, action.loops, action.start, action.end);
  // From a successful play on the channel owns the source.
  if (length == 0) delete source;
  return length;
}

void ORVWaveObject::StopChannel(ORVSoundManager& m) { m.StopWave(playNumber); }
void ORVWaveObject::SetChannelVolume(ORVSoundManager& m, int32_t volume) { m.SetWaveVolume(volume); }
void ORVWaveObject::FadeChannel(ORVSoundManager& m, int32_t ms, int32_t target) {
  m.FadeWaveVolume(ms, target, playNumber);
}
int32_t ORVWaveObject::GetChannelVolume(ORVSoundManager& m) { return m.GetWaveVolume(); }
uint32_t ORVWaveObject::StartedNotice() const { return orv::action::kWaveStarted; }
uint32_t ORVWaveObject::StoppedNotice() const { return orv::action::kWaveStopped; }

// ---- ORVMidiObject -----------------------------------------------------------

BOOL ORVMidiObject::GetFilePath(KZString& path) {
  // Cleared first so that a failed lookup does not leave an old path behind.
  path.Clear();
  // The cast gives null both for a missing child and for one that is not an external file.
  auto* file = dynamic_cast<ORVExternalResourceObject*>(GetNthResourceChild(0));
  if (!file || file->HasNoFile()) return FALSE;
  file->ResolvePath(path);
  // Resolving can still leave the path empty, which counts as no file.
  return path.CStr() && *path.CStr() ? TRUE : FALSE;
}

int32_t ORVMidiObject::PlayOnChannel(ORVSoundManager& m, const ORVSoundObjectAction& action) {
  return m.PlayMidi(this, action.loops, action.start, action.end);
}
void ORVMidiObject::StopChannel(ORVSoundManager& m) { m.StopMidi(this); }
void ORVMidiObject::SetChannelVolume(ORVSoundManager& m, int32_t volume) { m.SetMidiVolume(volume); }
void ORVMidiObject::FadeChannel(ORVSoundManager& m, int32_t ms, int32_t target) { m.FadeMidiVolume(ms, target, this); }
int32_t ORVMidiObject::GetChannelVolume(ORVSoundManager& m) { return m.GetMidiVolume(); }
uint32_t ORVMidiObject::StartedNotice() const { return orv::action::kMidiStarted; }
uint32_t ORVMidiObject::StoppedNotice() const { return orv::action::kMidiStopped; }

// ---- ORVCDAudioObject --------------------------------------------------------

int32_t ORVCDAudioObject::PlayOnChannel(ORVSoundManager& m, const ORVSoundObjectAction& action) {
  // For the CD, start and end are track numbers, not milliseconds.
  return m.PlayCDAudio(this, action.loops, action.start, action.end);
}
void ORVCDAudioObject::StopChannel(ORVSoundManager& m) { m.StopCDAudio(this); }
void ORVCDAudioObject::SetChannelVolume(ORVSoundManager& m, int32_t volume) { m.SetCDVolume(volume); }
void ORVCDAudioObject::FadeChannel(ORVSoundManager& m, int32_t ms, int32_t target) { m.FadeCDVolume(ms, target, this); }
int32_t ORVCDAudioObject::GetChannelVolume(ORVSoundManager& m) { return m.GetCDVolume(); }
uint32_t ORVCDAudioObject::StartedNotice() const { return orv::action::kCDStarted; }
uint32_t ORVCDAudioObject::StoppedNotice() const { return orv::action::kCDStopped; }

namespace orv {

void RegisterSoundObjectClasses() {
  ORVClassRegistry* registry = ORVClassRegistry::Instance();
  // The two numbers are the class id's halves, matching the constants in orv::classid;
  // registration has to come before objects of these classes are created through the registry.
  registry->Register(2, 0, FromFile<ORVPlayerWaveObject>);
  registry->Register(2, 1, FromFile<ORVPlayerMidiObject>);
  registry->Register(2, 2, FromFile<ORVPlayerCDAudioObject>);
}

}  // namespace orv
