/*
 * Answers the platform's mixer calls for a single fixed device whose layout is the kSources table.
 * Line and control ids are arithmetic on an index into that table, so a lookup by id, component
 * type or target type comes down to finding the index and filling the caller's struct from it. The
 * volume calls share one validation step and then read or write the level in the audio backend,
 * which holds it. The count of open handles is the one piece of state kept here, and it has no
 * lock.
 */
#include "platform/mm/mixer.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/audio.h"

namespace orv::platform {
namespace {

using audio::Line;

// One destination (the speakers) fed by three sources, each with one
// volume control. Line ids: the destination 0, source s 0x10000 + s;
// control ids: source s s + 1.
constexpr DWORD kDestinationId = 0;
// Keeps source lines apart from the destination's id 0: the three sources are 0x10000, 0x10001 and
// 0x10002.
constexpr DWORD kSourceBase = 0x10000;
constexpr DWORD kSourceCount = 3;

// The fixed description of a source line. The position in kSources gives both its line id and its
// control id, so reordering the table changes the ids callers see.
struct Source {
  DWORD componentType;
  DWORD targetType;
  Line line;
  const char* shortName;
  const char* name;
};
constexpr Source kSources[kSourceCount] = {
    {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_TARGETTYPE_WAVEOUT, Line::WaveOut, "Wave", "Wave Out"},
    {MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, MIXERLINE_TARGETTYPE_MIDIOUT, Line::Synthesizer, "Synth",
     "Synthesizer"},
    {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, MIXERLINE_TARGETTYPE_UNDEFINED, Line::CompactDisc, "CD",
     "Compact Disc"},
};

int g_openMixers = 0;
constexpr uintptr_t kHandleTag = 0x4D580000;  // an open mixer's handle value

void Copy(char* to, size_t size, const char* from) {
  // strncpy leaves no terminator when the text fills the space, hence the explicit one. size must
  // be at least 1, or size - 1 wraps.
  std::strncpy(to, from, size - 1);
  to[size - 1] = '\0';
}

// The object argument names our one device: index 0, an open handle, or
// (as the platform allows) a wave-out or MIDI-out device.
MMRESULT CheckObject(HMIXEROBJ object, DWORD flags) {
  // The top four bits of the flags say what the object argument is; the lower bits carry the query
  // and are left to the caller.
  DWORD kind = flags & 0xF0000000;
  if (kind == MIXER_OBJECTF_MIXER) return reinterpret_cast<uintptr_t>(object) == 0 ? 0 : MMSYSERR_BADDEVICEID;
  // Open handles share one value, so the tag shows that it is a mixer handle and the count shows
  // that at least one is open.
  if (kind == MIXER_OBJECTF_HMIXER)
    return (reinterpret_cast<uintptr_t>(object) & 0xFFFF0000) == kHandleTag && g_openMixers > 0
               ? 0
               : MMSYSERR_INVALHANDLE;
  // The object itself is not looked at for these kinds: whichever wave-out or MIDI-out device is
  // named, the answer is the same mixer.
  if (kind == MIXER_OBJECTF_WAVEOUT || kind == MIXER_OBJECTF_HWAVEOUT || kind == MIXER_OBJECTF_MIDIOUT ||
      kind == MIXER_OBJECTF_HMIDIOUT)
    return 0;
  return MMSYSERR_INVALFLAG;
}

// Writes the fields after cbStruct, which keeps the size the caller gave. The same holds for
// FillSource.
void FillDestination(MIXERLINE* l) {
  l->dwDestination = 0;
  l->dwSource = 0;
  l->dwLineID = kDestinationId;
  l->fdwLine = MIXERLINE_LINEF_ACTIVE;
  l->dwUser = 0;
  l->dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  l->cChannels = 2;
  l->cConnections = kSourceCount;
  // The speakers have no control of their own, which is why mixerGetLineControls has nothing to
  // fill for this line.
  l->cControls = 0;
  Copy(l->szShortName, sizeof l->szShortName, "Speakers");
  Copy(l->szName, sizeof l->szName, "Speakers");
  l->Target = {};
  l->Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
}

// s indexes kSources unchecked, so callers must have tested it against kSourceCount.
void FillSource(DWORD s, MIXERLINE* l) {
  const Source& src = kSources[s];
  l->dwDestination = 0;
  l->dwSource = s;
  l->dwLineID = kSourceBase + s;
  l->fdwLine = MIXERLINE_LINEF_SOURCE | MIXERLINE_LINEF_ACTIVE;
  l->dwUser = 0;
  l->dwComponentType = src.componentType;
  l->cChannels = 2;
  l->cConnections = 0;
  l->cControls = 1;
  Copy(l->szShortName, sizeof l->szShortName, src.shortName);
  Copy(l->szName, sizeof l->szName, src.name);
  l->Target = {};
  l->Target.dwType = src.targetType;
}

void FillControl(DWORD s, MIXERCONTROL* c) {
  // Clears the whole struct first, so the unused parts of the Bounds and Metrics unions read as
  // zero.
  std::memset(c, 0, sizeof *c);
  c->cbStruct = sizeof *c;
  c->dwControlID = s + 1;
  c->dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  c->fdwControl = 0;
  c->cMultipleItems = 0;
  Copy(c->szShortName, sizeof c->szShortName, "Volume");
  Copy(c->szName, sizeof c->szName, "Volume");
  c->Bounds.dwMinimum = 0;
  c->Bounds.dwMaximum = 65535;
  // Both ends of the range 0 to 65535 count, which makes 65536 distinct levels.
  c->Metrics.cSteps = 65536;
}

// The source of a control id, or -1.
int SourceOfControl(DWORD id) { return id >= 1 && id <= kSourceCount ? static_cast<int>(id - 1) : -1; }

// Shared by the get and set calls; they differ in the query value they accept. On success *source
// is a valid index into kSources. After a failure it may be unset or -1, so callers return before
// using it.
MMRESULT CheckDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS d, DWORD flags, DWORD query, int* source) {
  if (MMRESULT r = CheckObject(object, flags)) return r;
  if (!d || d->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
  // The low four bits select the kind of detail. Just the plain value is served; a request such as
  // list text ends here.
  if ((flags & 0x0000000F) != query) return MMSYSERR_NOTSUPPORTED;
  *source = SourceOfControl(d->dwControlID);
  if (*source < 0) return MIXERR_INVALCONTROL;
  // A volume control has no multiple items. One channel stands for both sides, two are left and
  // right.
  if (d->cChannels < 1 || d->cChannels > 2 || d->cMultipleItems != 0) return MMSYSERR_INVALPARAM;
  // Larger records than needed are accepted, because Value steps by cbDetails rather than by the
  // size of the struct.
  if (d->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED) || !d->paDetails) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

// Channel c's value: the details are cbDetails apart.
MIXERCONTROLDETAILS_UNSIGNED* Value(LPMIXERCONTROLDETAILS d, DWORD c) {
  // With cbDetails 4, channel 1 is read 4 bytes into paDetails; with 8 it is read 8 bytes in.
  return reinterpret_cast<MIXERCONTROLDETAILS_UNSIGNED*>(static_cast<BYTE*>(d->paDetails) + c * d->cbDetails);
}

}  // namespace
}  // namespace orv::platform

using namespace orv::platform;

UINT mixerGetNumDevs() { return 1; }

MMRESULT mixerGetDevCaps(UINT_PTR deviceId, LPMIXERCAPS caps, UINT size) {
  // Takes index 0 or a handle: masking off the low 16 bits of an open handle's value leaves the
  // tag.
  if (deviceId != 0 && (deviceId & 0xFFFF0000) != kHandleTag) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof(MIXERCAPS)) return MMSYSERR_INVALPARAM;
  *caps = MIXERCAPS{};
  caps->wMid = 1;
  caps->wPid = 3;
  caps->vDriverVersion = 0x0100;
  Copy(caps->szPname, sizeof caps->szPname, "Orvanta Mixer");
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(LPHMIXER mixer, UINT deviceId, DWORD_PTR, DWORD_PTR, DWORD flags) {
  // Cleared before the other checks, so a failed open leaves the caller with a null handle.
  if (mixer) *mixer = nullptr;
  if (!mixer) return MMSYSERR_INVALPARAM;
  if ((flags & CALLBACK_TYPEMASK) != CALLBACK_NULL) return MMSYSERR_INVALFLAG;  // it never changes on its own
  if (deviceId != 0) return MMSYSERR_BADDEVICEID;
  // Opens are told apart by number alone, since each hands out the same handle value.
  ++g_openMixers;
  *mixer = reinterpret_cast<HMIXER>(kHandleTag | 1);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
  // After two opens, one close still leaves the handle valid; the close that brings the count to
  // zero makes it stale.
  if (reinterpret_cast<uintptr_t>(mixer) != (kHandleTag | 1) || g_openMixers == 0) return MMSYSERR_INVALHANDLE;
  --g_openMixers;
  return MMSYSERR_NOERROR;
}

// The caller fills in the field that the query names, and the whole line description comes back in
// the same struct. A cbStruct larger than ours is accepted.
MMRESULT mixerGetLineInfo(HMIXEROBJ object, LPMIXERLINE line, DWORD flags) {
  if (MMRESULT r = CheckObject(object, flags)) return r;
  if (!line || line->cbStruct < sizeof(MIXERLINE)) return MMSYSERR_INVALPARAM;
  switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
      if (line->dwDestination != 0) return MMSYSERR_INVALPARAM;
      FillDestination(line);
      return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_SOURCE:
      if (line->dwDestination != 0 || line->dwSource >= kSourceCount) return MMSYSERR_INVALPARAM;
      // dwSource is passed by value, so it is safe from being overwritten while the struct is
      // filled.
      FillSource(line->dwSource, line);
      return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_LINEID:
      if (line->dwLineID == kDestinationId) {
        FillDestination(line);
        return MMSYSERR_NOERROR;
      }
      // Checking both ends keeps the subtraction below inside kSources: 0x10002 gives 2, and
      // 0x10003 is refused.
      if (line->dwLineID < kSourceBase || line->dwLineID >= kSourceBase + kSourceCount) return MIXERR_INVALLINE;
      FillSource(line->dwLineID - kSourceBase, line);
      return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
      if (line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
        FillDestination(line);
        return MMSYSERR_NOERROR;
      }
      for (DWORD s = 0; s < kSourceCount; ++s)
        if (kSources[s].componentType == line->dwComponentType) {
          FillSource(s, line);
          return MMSYSERR_NOERROR;
        }
      return MIXERR_INVALLINE;
    case MIXER_GETLINEINFOF_TARGETTYPE:
      // Searches the sources alone, so the wave-out target finds the wave-out source although the
      // speakers line reports that target too. The CD line has an undefined target and cannot be
      // found this way.
      for (DWORD s = 0; s < kSourceCount; ++s)
        if (kSources[s].targetType == line->Target.dwType && line->Target.dwType != MIXERLINE_TARGETTYPE_UNDEFINED) {
          FillSource(s, line);
          return MMSYSERR_NOERROR;
        }
      return MIXERR_INVALLINE;
    default:
      return MMSYSERR_INVALFLAG;
  }
}

MMRESULT mixerGetLineControls(HMIXEROBJ object, LPMIXERLINECONTROLS controls, DWORD flags) {
  if (MMRESULT r = CheckObject(object, flags)) return r;
  if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLS)) return MMSYSERR_INVALPARAM;
  // Checked for every query, so even a request on the speakers line, which writes no control,
  // needs a buffer and a full element size.
  if (controls->cbmxctrl < sizeof(MIXERCONTROL) || !controls->pamxctrl) return MMSYSERR_INVALPARAM;
  switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL: {
      DWORD id = controls->dwLineID;
      // Asking for zero controls is the one count that fits a line without any.
      if (id == kDestinationId) return controls->cControls == 0 ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
      if (id < kSourceBase || id >= kSourceBase + kSourceCount) return MIXERR_INVALLINE;
      // The count must match what the line has, and a source line has exactly one control.
      if (controls->cControls != 1) return MMSYSERR_INVALPARAM;
      FillControl(id - kSourceBase, controls->pamxctrl);
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID: {
      int s = SourceOfControl(controls->dwControlID);
      if (s < 0) return MIXERR_INVALCONTROL;
      FillControl(static_cast<DWORD>(s), controls->pamxctrl);
      // Tells the caller which line owns the control: control 2 is source 1, so the line is
      // 0x10001.
      controls->dwLineID = kSourceBase + static_cast<DWORD>(s);
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
      DWORD id = controls->dwLineID;
      if (id < kSourceBase || id >= kSourceBase + kSourceCount) return MIXERR_INVALLINE;
      // Volume is the one type these lines offer. The type is looked at after the line, so a bad
      // line id is reported first.
      if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) return MIXERR_INVALCONTROL;
      FillControl(id - kSourceBase, controls->pamxctrl);
      return MMSYSERR_NOERROR;
    }
    default:
      return MMSYSERR_INVALFLAG;
  }
}

MMRESULT mixerGetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  int s;
  if (MMRESULT r = CheckDetails(object, details, flags, MIXER_GETCONTROLDETAILSF_VALUE, &s)) return r;
  WORD left, right;
  audio::GetLineVolume(kSources[s].line, &left, &right);
  if (details->cChannels == 1) {
    Value(details, 0)->dwValue = std::max(left, right);  // one value for both: the louder
  } else {
    Value(details, 0)->dwValue = left;
    Value(details, 1)->dwValue = right;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  int s;
  if (MMRESULT r = CheckDetails(object, details, flags, MIXER_SETCONTROLDETAILSF_VALUE, &s)) return r;
  // Values beyond the control's bounds are held at them.
  WORD left = static_cast<WORD>(std::min<DWORD>(Value(details, 0)->dwValue, 65535));
  // With one channel the right side takes the left value, so a mono setting moves both sides
  // together.
  WORD right = details->cChannels == 2 ? static_cast<WORD>(std::min<DWORD>(Value(details, 1)->dwValue, 65535)) : left;
  audio::SetLineVolume(kSources[s].line, left, right);
  return MMSYSERR_NOERROR;
}
