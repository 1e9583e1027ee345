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
  ORVObject::ORVObjectObjectProperties::Read(file);
  ORVRecordReader reader(file);
  flags = reader.U8();
  loops = reader.I16();
  reader.Require();
  start = reader.I32Or(0);
  end = reader.I32Or(-1);
  volume = reader.I16Or(100);
  fadeIn = reader.I32Or(0);
  fadeOut = reader.I32Or(0);
}

void ORVSoundObject::ORVSoundProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* o = dynamic_cast<const ORVSoundProperties*>(&other);
  if (!o || o == this) return;
  flags = 0;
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

bool ORVSoundObject::ShouldPlayOnAttach(int32_t flag) const {
  auto* self = const_cast<ORVSoundObject*>(this);
  ORVSoundProperties* p = self->GetSoundProperties();
  return p && (p->flags & ORVSoundProperties::kPlayWhenShown) && flag && view && view->IsInteractive();
}

void ORVSoundObject::Show(int32_t depth) {
  ORVSoundProperties* p = GetSoundProperties();
  if (p && (p->flags & ORVSoundProperties::kPlayWhenShown)) RequestPlay();
  ORVObject::Show(depth);
}

void ORVSoundObject::Hide(int32_t depth) { ORVObject::Hide(depth); }

BOOL ORVSoundObject::ReceiveCommon(ORVObjectAction* action, uint32_t startedNotice, uint32_t stoppedNotice,
                                   bool takesPause) {
  const uint32_t verb = action->actionCode;
  if (takesPause && (verb == orv::action::kPause || verb == orv::action::kResume) &&
      dynamic_cast<ORVSoundObjectAction*>(action))
    return TRUE;
  if (verb == startedNotice) {
    SendSyncStarted();
    return TRUE;
  }
  if (verb == stoppedNotice) {
    SendSyncStopped();
    return TRUE;
  }
  return FALSE;
}

int32_t ORVSoundObject::StartVolume() const {
  auto* p = const_cast<ORVSoundObject*>(this)->GetSoundProperties();
  return p->fadeIn != 0 ? 0 : p->volume;
}

ORVSoundObjectAction* ORVSoundObject::MakeStop(int32_t ms) const {
  auto* stop = new ORVSoundObjectAction;
  stop->target = code;
  stop->actionCode = orv::action::kStop;
  stop->viewCode = viewCode;
  stop->pageCode = pageCode;
  stop->fadeTime = ms;
  return stop;
}

void ORVSoundObject::PostFadeOutStop(int32_t length) {
  ORVSoundProperties* p = GetSoundProperties();
  // Endless (-1) or not playing (0): nothing ends to fade out with. A fade
  // longer than the sound starts at once.
  if (!p || p->fadeOut == 0 || length <= 0 || !gORVApp) return;
  const int32_t delay = std::max(0, length - p->fadeOut);
  gORVApp->PostAction(uint32_t(delay), MakeStop(p->fadeOut), nullptr);
}

void ORVSoundObject::PostFinalStop(const ORVSoundObjectAction& action) {
  if (!gORVApp) return;
  auto* final = static_cast<ORVSoundObjectAction*>(action.Clone());
  final->fadeTime = 0;
  gORVApp->PostAction(uint32_t(action.fadeTime), final, nullptr);
}

int32_t ORVSoundObject::VolumeTarget(const ORVSoundObjectAction& action, int32_t current) {
  return action.relative ? action.volume + current : action.volume;
}

// ---- ORVWaveObject -----------------------------------------------------------

void ORVWaveObject::Attach(ORVPageInstance* instance, int32_t flag) {
  ORVObject::Attach(instance, flag);
  ORVResourceObject* child = GetNthResourceChild(0);
  if (!child) return;
  child->AcquireResource(0);
  if (child->GetResource() && ShouldPlayOnAttach(flag)) RequestPlay();
}

void ORVWaveObject::Detach(int32_t flag) {
  ORVSoundProperties* p = GetSoundProperties();
  if (p && (p->flags & ORVSoundProperties::kStopOnDetach))
    if (ORVSoundManager* m = Manager()) m->StopWave(playNumber);
  ORVObject::Detach(flag);
}

void ORVWaveObject::Play(const ORVSoundObjectAction& action) {
  ORVSoundManager* m = Manager();
  ORVSoundProperties* p = GetSoundProperties();
  ORVResourceObject* child = GetNthResourceChild(0);
  // Without a sound there is nothing to set the channel's volume for.
  if (!m || !p || !child || !child->GetResource()) return;
  m->SetWaveVolume(StartVolume());
  auto* source = new ORVResourceWaveSource(child->GetResource());
  int32_t number = -1;
  const int32_t length = m->PlayWave(source, &number, this, action.loops, action.start, action.end);
  playNumber = number;
  if (length == 0) {
    delete source;
    return;
  }
  if (p->fadeIn != 0) m->FadeWaveVolume(p->fadeIn, p->volume, playNumber);
  PostFadeOutStop(length);
}

BOOL ORVWaveObject::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action) return FALSE;
  ORVSoundManager* m = Manager();
  if (auto* sound = dynamic_cast<ORVSoundObjectAction*>(action); sound && m) {
    switch (action->actionCode) {
      case orv::action::kPlay:
        Play(*sound);
        return TRUE;
      case orv::action::kStop:
        if (sound->fadeTime != 0) {
          m->FadeWaveVolume(sound->fadeTime, 0, playNumber);
          PostFinalStop(*sound);
        } else {
          m->StopWave(playNumber);
        }
        return TRUE;
      case orv::action::kSetVolume:
        m->FadeWaveVolume(sound->fadeTime, VolumeTarget(*sound, m->GetWaveVolume()), playNumber);
        return TRUE;
      default:
        break;
    }
  }
  if (ReceiveCommon(action, orv::action::kWaveStarted, orv::action::kWaveStopped, true)) return TRUE;
  return ORVObject::ReceiveAction(action, context);
}

// ---- ORVMidiObject -----------------------------------------------------------

void ORVMidiObject::Attach(ORVPageInstance* instance, int32_t flag) {
  ORVObject::Attach(instance, flag);
  if (ShouldPlayOnAttach(flag)) RequestPlay();
}

void ORVMidiObject::Detach(int32_t flag) {
  ORVSoundProperties* p = GetSoundProperties();
  if (p && (p->flags & ORVSoundProperties::kStopOnDetach))
    if (ORVSoundManager* m = Manager()) m->StopMidi(this);
  ORVObject::Detach(flag);
}

BOOL ORVMidiObject::GetFilePath(KZString& path) {
  path.Clear();
  auto* file = dynamic_cast<ORVExternalResourceObject*>(GetNthResourceChild(0));
  if (!file || file->HasNoFile()) return FALSE;
  file->ResolvePath(path);
  return path.CStr() && *path.CStr() ? TRUE : FALSE;
}

void ORVMidiObject::Play(const ORVSoundObjectAction& action) {
  ORVSoundManager* m = Manager();
  ORVSoundProperties* p = GetSoundProperties();
  if (!m || !p) return;
  m->SetMidiVolume(StartVolume());
  const int32_t length = m->PlayMidi(this, action.loops, action.start, action.end);
  if (p->fadeIn != 0) m->FadeMidiVolume(p->fadeIn, p->volume, this);
  PostFadeOutStop(length);
}

BOOL ORVMidiObject::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action) return FALSE;
  ORVSoundManager* m = Manager();
  if (auto* sound = dynamic_cast<ORVSoundObjectAction*>(action); sound && m) {
    switch (action->actionCode) {
      case orv::action::kPlay:
        Play(*sound);
        return TRUE;
      case orv::action::kStop:
        if (sound->fadeTime != 0) {
          m->FadeMidiVolume(sound->fadeTime, 0, this);
          PostFinalStop(*sound);
        } else {
          m->StopMidi(this);
        }
        return TRUE;
      case orv::action::kSetVolume:
        m->FadeMidiVolume(sound->fadeTime, VolumeTarget(*sound, m->GetMidiVolume()), this);
        return TRUE;
      default:
        break;
    }
  }
  if (ReceiveCommon(action, orv::action::kMidiStarted, orv::action::kMidiStopped, true)) return TRUE;
  return ORVObject::ReceiveAction(action, context);
}

// ---- ORVCDAudioObject --------------------------------------------------------

void ORVCDAudioObject::Attach(ORVPageInstance* instance, int32_t flag) {
  ORVObject::Attach(instance, flag);
  if (ShouldPlayOnAttach(flag)) RequestPlay();
}

void ORVCDAudioObject::Detach(int32_t flag) {
  ORVSoundProperties* p = GetSoundProperties();
  if (p && (p->flags & ORVSoundProperties::kStopOnDetach))
    if (ORVSoundManager* m = Manager()) m->StopCDAudio(this);
  ORVObject::Detach(flag);
}

void ORVCDAudioObject::Play(const ORVSoundObjectAction& action) {
  ORVSoundManager* m = Manager();
  ORVSoundProperties* p = GetSoundProperties();
  if (!m || !p) return;
  m->SetCDVolume(StartVolume());
  const int32_t length = m->PlayCDAudio(this, action.loops, action.start, action.end);
  if (p->fadeIn != 0) m->FadeCDVolume(p->fadeIn, p->volume, this);
  PostFadeOutStop(length);
}

BOOL ORVCDAudioObject::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action) return FALSE;
  ORVSoundManager* m = Manager();
  if (auto* sound = dynamic_cast<ORVSoundObjectAction*>(action); sound && m) {
    switch (action->actionCode) {
      case orv::action::kPlay:
        Play(*sound);
        return TRUE;
      case orv::action::kStop:
        if (sound->fadeTime != 0) {
          m->FadeCDVolume(sound->fadeTime, 0, this);
          PostFinalStop(*sound);
        } else {
          m->StopCDAudio(this);
        }
        return TRUE;
      case orv::action::kSetVolume:
        m->FadeCDVolume(sound->fadeTime, VolumeTarget(*sound, m->GetCDVolume()), this);
        return TRUE;
      default:
        break;
    }
  }
  if (ReceiveCommon(action, orv::action::kCDStarted, orv::action::kCDStopped, false)) return TRUE;
  return ORVObject::ReceiveAction(action, context);
}

// ---- the leaves --------------------------------------------------------------

ORVObject* ORVPlayerWaveObject::Clone() const {
  auto* copy = new ORVPlayerWaveObject(*this);
  copy->properties.CopyFrom(properties);
  return copy;
}

ORVObject* ORVPlayerMidiObject::Clone() const {
  auto* copy = new ORVPlayerMidiObject(*this);
  copy->properties.CopyFrom(properties);
  return copy;
}

ORVObject* ORVPlayerCDAudioObject::Clone() const {
  auto* copy = new ORVPlayerCDAudioObject(*this);
  copy->properties.CopyFrom(properties);
  return copy;
}

namespace orv {

void RegisterSoundObjectClasses() {
  ORVClassRegistry* registry = ORVClassRegistry::Instance();
  registry->Register(2, 0, FromFile<ORVPlayerWaveObject>);
  registry->Register(2, 1, FromFile<ORVPlayerMidiObject>);
  registry->Register(2, 2, FromFile<ORVPlayerCDAudioObject>);
}

}  // namespace orv
