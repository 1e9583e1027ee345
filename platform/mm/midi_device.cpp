/*
 * Plays a parsed MIDI file through the shared synthesizer port and works out its position from the
 * backend clock, never asking the port where it is. Opening loads the file and builds a sequencer
 * on it; starting a play stores a range and a start time, from which the position, the due time
 * and the status answers are computed. Requests arrive through Command, while Poll notices that a
 * play has reached its end. The stored position is stale during a play, so whatever leaves the
 * playing state must write it.
 */
#include "platform/mm/midi_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/mm/midi_file.h"
#include "platform/mm/midi_sequencer.h"
#include "platform/mm/midi_synth.h"
#include "platform/shell/file_io.h"
#include "platform/shell/paths.h"

namespace orv::platform {
namespace {

// MIDI files are small; anything this big is not one (and its events
// would take several times its size).
constexpr off_t kMaxFileSize = 4 << 20;

// The size is checked before each block is added, so the buffer never holds more than the limit; a
// file of exactly that size still passes. The parser's error text is dropped, and a file it
// refuses is reported as invalid.
MCIERROR ReadMidiFile(const char* element, MidiFile* file) {
  int fd = -1;
  if (MCIERROR error = OpenElementFile(element, &fd)) return error;
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) {
    if (bytes.size() + got > static_cast<size_t>(kMaxFileSize)) {
      close(fd);
      return MCIERR_INVALID_FILE;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  close(fd);
  // The loop ends on 0 at the end of the file and on a negative count when reading fails, so a
  // partly read file is never parsed.
  if (got < 0) return MCIERR_FILE_READ;
  return file->Parse(bytes.data(), bytes.size(), nullptr) ? 0 : MCIERR_INVALID_FILE;
}

class SequencerDevice : public MciDevice {
 public:
  MCIERROR Open(DWORD flags, const MCI_OPEN_PARMS& parms) override;
  MCIERROR Command(UINT message, DWORD flags, DWORD_PTR param) override;
  void Close() override { Halt(Mode::Stopped); }
  bool Poll(DWORD now) override;
  bool NextDue(DWORD* due) const override;

 private:
  enum class Mode { Stopped, Playing, Paused };

  DWORD Length() const { return file_->LengthMs(); }
  DWORD Position(DWORD now) const;
  MCIERROR Play(DWORD flags, const MCI_PLAY_PARMS* parms);
  MCIERROR StartPlay(DWORD flags, DWORD_PTR param, DWORD from, DWORD to);
  MCIERROR Seek(DWORD flags, const MCI_SEEK_PARMS* parms);
  MCIERROR Set(DWORD flags, const MCI_SEQ_SET_PARMS* parms);
  MCIERROR Status(DWORD flags, MCI_STATUS_PARMS* parms) const;
  // Ends a play where it is; its notice is aborted.
  void Halt(Mode mode);

  // Both stay null until Open succeeds, and the other methods use them unchecked.
  std::shared_ptr<MidiFile> file_;
  std::shared_ptr<MidiSequencer> sequencer_;
  Mode mode_ = Mode::Stopped;
  DWORD position_ = 0;  // while not playing
  // Set together by StartPlay, with from_ <= to_. They outlive a pause, so that a resume still
  // knows where to end.
  DWORD from_ = 0, to_ = 0;
  DWORD started_ = 0;  // the clock when the play started
};

// The members are set only after every check has passed, so a failed open leaves them null. A bad
// file is reported ahead of a missing synthesizer.
MCIERROR SequencerDevice::Open(DWORD flags, const MCI_OPEN_PARMS& parms) {
  if (!(flags & MCI_OPEN_ELEMENT)) return MCIERR_FILENAME_REQUIRED;
  auto file = std::make_shared<MidiFile>();
  if (MCIERROR error = ReadMidiFile(parms.lpstrElementName, file.get())) return error;
  if (!MidiPort::Get().Ready(nullptr)) return MCIERR_SEQ_NOMIDIPRESENT;
  file_ = file;
  sequencer_ = std::make_shared<MidiSequencer>(file_);
  return 0;
}

// The unsigned subtraction stays right when the clock wraps. Playing 2000 to 5000 from clock
// 10000, the answer at 11500 is 3500; at 14000 the elapsed 4000 exceeds the span of 3000, so it is
// held at 5000.
DWORD SequencerDevice::Position(DWORD now) const {
  if (mode_ != Mode::Playing) return position_;
  DWORD elapsed = now - started_;
  return elapsed >= to_ - from_ ? to_ : from_ + elapsed;
}

// An empty range, from equal to to, counts as ended at the first call.
bool SequencerDevice::Poll(DWORD now) {
  if (mode_ != Mode::Playing || Position(now) < to_) return false;
  MidiPort::Get().Stop(sequencer_.get());
  mode_ = Mode::Stopped;
  position_ = to_;
  return EndPlayed();
}

bool SequencerDevice::NextDue(DWORD* due) const {
  if (mode_ != Mode::Playing) return false;
  *due = started_ + (to_ - from_);
  return true;
}

// The position must be taken before the mode changes, because Position answers the stored value
// once the mode is no longer Playing.
void SequencerDevice::Halt(Mode mode) {
  if (mode_ == Mode::Playing) {
    position_ = Position(Backend::Get().Now());
    MidiPort::Get().Stop(sequencer_.get());
  }
  // A stopped device stays stopped when asked to pause, so a later resume does nothing.
  if (mode_ != Mode::Stopped) mode_ = mode;
  EndPending(MCI_NOTIFY_ABORTED);
}

MCIERROR SequencerDevice::Command(UINT message, DWORD flags, DWORD_PTR param) {
  switch (message) {
    case MCI_PLAY: return Play(flags, reinterpret_cast<const MCI_PLAY_PARMS*>(param));
    case MCI_STOP:
    case MCI_PAUSE:
      return HaltCommand(message, flags, param, [this](bool pause) { Halt(pause ? Mode::Paused : Mode::Stopped); });
    case MCI_RESUME:
      if (mode_ != Mode::Paused) return 0;
      return StartPlay(flags, param, position_, to_);
    case MCI_SEEK: return Seek(flags, reinterpret_cast<const MCI_SEEK_PARMS*>(param));
    case MCI_SET: return Set(flags, reinterpret_cast<const MCI_SEQ_SET_PARMS*>(param));
    case MCI_STATUS: {
      MCIERROR error = Status(flags, reinterpret_cast<MCI_STATUS_PARMS*>(param));
      // A failed query sends no notice and leaves a pending one alone.
      if (!error) {
        SupersedeIfNotifying(flags);
        NotifyDone(flags, param);
      }
      return error;
    }
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

// Without MCI_FROM the play goes on from the current position. After a 60000 ms file has played
// out, a plain play therefore runs from 60000 to 60000 and ends at once.
MCIERROR SequencerDevice::Play(DWORD flags, const MCI_PLAY_PARMS* parms) {
  if ((flags & (MCI_FROM | MCI_TO)) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
  DWORD now = Backend::Get().Now();
  DWORD from = (flags & MCI_FROM) ? parms->dwFrom : Position(now);
  DWORD to = (flags & MCI_TO) ? parms->dwTo : Length();
  if (from > Length() || to > Length() || to < from) return MCIERR_OUTOFRANGE;
  return StartPlay(flags, reinterpret_cast<DWORD_PTR>(parms), from, to);
}

MCIERROR SequencerDevice::StartPlay(DWORD flags, DWORD_PTR param, DWORD from, DWORD to) {
  MidiPort& port = MidiPort::Get();
  // Checked before anything changes, so a refused play leaves the device's mode, range and pending
  // notice as they were.
  if (port.Busy(sequencer_.get())) return MCIERR_SEQ_PORT_INUSE;
  Pend(flags, param);
  if (mode_ == Mode::Playing) port.Stop(sequencer_.get());
  mode_ = Mode::Playing;
  from_ = from;
  to_ = to;
  started_ = Backend::Get().Now();
  // Widened before multiplying: in 32 bits the microseconds would overflow after about 71 minutes.
  port.Play(sequencer_, uint64_t{from} * 1000, uint64_t{to} * 1000);
  TraceMci("play " + std::to_string(Id()) + " " + std::to_string(from) + " " + std::to_string(to));
  if (flags & MCI_WAIT) RunToEnd();
  return 0;
}

MCIERROR SequencerDevice::Seek(DWORD flags, const MCI_SEEK_PARMS* parms) {
  DWORD where;
  if (MCIERROR error = SeekDestination(flags, parms, &where)) return error;
  DWORD target = where == MCI_TO ? parms->dwTo : where == MCI_SEEK_TO_END ? Length() : 0;
  if (target > Length()) return MCIERR_OUTOFRANGE;
  // This comes before Halt, which would end a pending notice as aborted.
  SupersedeIfNotifying(flags);
  Halt(Mode::Stopped);
  mode_ = Mode::Stopped;
  // Written after Halt, which stores the place where the play was interrupted.
  position_ = target;
  TraceMci("seek " + std::to_string(Id()) + " " + std::to_string(target));
  NotifyDone(flags, reinterpret_cast<DWORD_PTR>(parms));
  return 0;
}

// Nothing is stored: the accepted values are the ones already in force, so the work is in refusing
// the others.
MCIERROR SequencerDevice::Set(DWORD flags, const MCI_SEQ_SET_PARMS* parms) {
  constexpr DWORD kKnown = MCI_NOTIFY | MCI_WAIT | MCI_SET_TIME_FORMAT | MCI_SEQ_SET_PORT;
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (flags & ~kKnown) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!(flags & (MCI_SET_TIME_FORMAT | MCI_SEQ_SET_PORT))) return MCIERR_MISSING_PARAMETER;
  // Positions are kept in milliseconds only.
  if ((flags & MCI_SET_TIME_FORMAT) && parms->dwTimeFormat != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
  // The one port is the synthesizer behind the mapper.
  if ((flags & MCI_SEQ_SET_PORT) && parms->dwPort != MCI_SEQ_MAPPER && parms->dwPort != 0)
    return MCIERR_SEQ_PORT_NONEXISTENT;
  SupersedeIfNotifying(flags);
  NotifyDone(flags, reinterpret_cast<DWORD_PTR>(parms));
  return 0;
}

MCIERROR SequencerDevice::Status(DWORD flags, MCI_STATUS_PARMS* parms) const {
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  // A MIDI file is one track.
  if ((flags & MCI_TRACK) && parms->dwTrack != 1) return MCIERR_OUTOFRANGE;
  DWORD now = Backend::Get().Now();
  switch (parms->dwItem) {
    case MCI_STATUS_LENGTH: parms->dwReturn = Length(); break;
    case MCI_STATUS_POSITION:
      // With either flag the question is where the track or the file starts, which is 0.
      parms->dwReturn = (flags & (MCI_TRACK | MCI_STATUS_START)) ? 0 : Position(now);
      break;
    case MCI_STATUS_NUMBER_OF_TRACKS:
    case MCI_STATUS_CURRENT_TRACK: parms->dwReturn = 1; break;
    case MCI_STATUS_MODE:
      parms->dwReturn = mode_ == Mode::Playing ? MCI_MODE_PLAY : mode_ == Mode::Paused ? MCI_MODE_PAUSE : MCI_MODE_STOP;
      break;
    case MCI_STATUS_READY:
    case MCI_STATUS_MEDIA_PRESENT: parms->dwReturn = TRUE; break;
    case MCI_STATUS_TIME_FORMAT: parms->dwReturn = MCI_FORMAT_MILLISECONDS; break;
    case MCI_SEQ_STATUS_PORT: parms->dwReturn = MCI_SEQ_MAPPER; break;
    case MCI_SEQ_STATUS_DIVTYPE: {
      static const DWORD kSmpte[] = {MCI_SEQ_DIV_SMPTE_24, MCI_SEQ_DIV_SMPTE_25, MCI_SEQ_DIV_SMPTE_30DROP,
                                     MCI_SEQ_DIV_SMPTE_30};
      int fps = file_->FramesPerSecond();
      // A rate of 29 means 30 drop-frame and picks entry 2; 30 falls through to entry 3.
      parms->dwReturn = fps == 0 ? MCI_SEQ_DIV_PPQN : kSmpte[fps == 24 ? 0 : fps == 25 ? 1 : fps == 29 ? 2 : 3];
      break;
    }
    case MCI_SEQ_STATUS_TEMPO: {
      // Beats a minute for metrical files, frames a second for SMPTE ones.
      int fps = file_->FramesPerSecond();
      // A tempo of 500000 microseconds a quarter note gives 120; 700000 gives 85, the fraction
      // being cut. The parser drops zero tempos, so the divisor is never 0.
      parms->dwReturn = fps ? fps : 60000000 / file_->TempoAt(uint64_t{Position(now)} * 1000);
      break;
    }
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
  return 0;
}

}  // namespace

// The device comes back unopened; Open must succeed before any command is sent.
std::unique_ptr<MciDevice> MakeSequencerDevice() { return std::make_unique<SequencerDevice>(); }

}  // namespace orv::platform
