/*
 * Plays queued wave buffers through the shared audio output, resampling them and decoding
 * compressed formats on the way. waveOutOpen validates the format, makes a device and adds it to
 * the output; waveOutWrite queues prepared headers, and the output pulls them through Mix. The
 * queue and play position are shared with the audio side and are touched under audio::Locked. A
 * finished buffer gets its done flag at once, while the client's message is put on a notice list.
 * A header goes through prepare, write, done and unprepare, and a device closes once its queue is
 * empty.
 */
#include "platform/mm/wave_out.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/backend/trace.h"
#include "platform/handle_table.h"
#include "platform/mm/wave_format_check.h"
#include "platform/user/message_queue.h"
#include "platform/vfw/acm.h"

namespace orv::platform {
namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;  // one input frame in the resampler's fixed point

// Header flags are read by the program while the audio thread plays.
void SetFlags(WAVEHDR* h, DWORD set, DWORD clear) {
  std::atomic_ref<DWORD> flags(h->dwFlags);
  DWORD v = flags.load();
  // Sets and clears in one atomic step, so a reader never sees a buffer both queued and done. A
  // failed exchange reloads v and the new value is worked out again from it.
  while (!flags.compare_exchange_weak(v, (v | set) & ~clear)) {
  }
}
DWORD Flags(WAVEHDR* h) { return std::atomic_ref<DWORD>(h->dwFlags).load(); }

// Where and how an open device reports. It is small and copied by value, so a pending notice needs
// nothing from the device.
struct Client {
  HWAVEOUT handle = nullptr;
  DWORD kind = CALLBACK_NULL;
  DWORD_PTR callback = 0;
  DWORD_PTR instance = 0;

  // A window gets the message posted to its queue; a function is called directly on the thread
  // that runs this. With CALLBACK_NULL nothing happens.
  void Notify(UINT message, WAVEHDR* header) const {
    if (kind == CALLBACK_WINDOW) {
      MessageQueue::Get().Post(reinterpret_cast<HWND>(callback), message, reinterpret_cast<WPARAM>(handle),
                               reinterpret_cast<LPARAM>(header));
    } else if (kind == CALLBACK_FUNCTION && callback) {
      reinterpret_cast<LPWAVECALLBACK>(callback)(handle, message, instance, reinterpret_cast<DWORD_PTR>(header), 0);
    }
  }
};

// One open device: a queue of buffers played in order, resampled to the
// output rate by linear interpolation (exact when the rates agree).
class WaveOutDevice : public audio::Input {
 public:
  // Takes over decoder, which is null for PCM. step_ is how far the input moves per output frame:
  // half the output rate gives 2^31, so each input frame covers two output frames, and equal rates
  // give exactly kOne.
  WaveOutDevice(const WAVEFORMATEX& format, const WAVEFORMATEX& pcm, HACMSTREAM decoder, Client client)
      : format_(format), pcm_(pcm), decoder_(decoder), client_(client),
        // Rounded up, so that N frames last exactly N x kRate / rate output frames.
        step_(((uint64_t{pcm.nSamplesPerSec} << 32) + audio::kRate - 1) / audio::kRate) {}
  ~WaveOutDevice() override {
    if (decoder_) acmStreamClose(decoder_, 0);
  }

  Client& client() { return client_; }
  bool Busy() {
    bool busy = false;
    audio::Locked([&](std::vector<audio::Notice>*) { busy = !queue_.empty(); });
    return busy;
  }

  MMRESULT Write(WAVEHDR* h) {
    // PCM is played straight from the caller's memory, so lpData must stay valid until the header
    // is done.
    Queued q{h, reinterpret_cast<const uint8_t*>(h->lpData), 0, {}};
    if (decoder_) {
      // Decoding happens before the lock is taken, so it does not hold up the mixing. On failure
      // the header's flags are still untouched.
      if (!Decode(h, &q.pcm)) return MMSYSERR_ERROR;
      // Stays valid when q is moved into the queue, because moving a vector keeps its storage.
      q.data = q.pcm.data();
      q.frames = q.pcm.size() / pcm_.nBlockAlign;
    } else {
      // A partial frame at the end is dropped: 10 bytes of 4-byte frames count as 2.
      q.frames = h->dwBufferLength / pcm_.nBlockAlign;
    }
    // Has to come before queueing. Once the buffer is in the queue it may finish at any moment,
    // and setting the flags afterwards would wipe out its done flag.
    SetFlags(h, WHDR_INQUEUE, WHDR_DONE);
    uint64_t gap = 0;
    audio::Locked([&](std::vector<audio::Notice>* notices) {
      if (q.frames == 0) {
        Done(h, notices);  // nothing to play: done at once, in order
        return;
      }
      // Takes the silence counted since the queue ran dry and starts the count afresh; it is
      // traced after the lock is released.
      gap = starved_;
      starved_ = 0;
      queue_.push_back(std::move(q));
    });
    // The sound ran dry before this buffer came: a drop-out the listener heard.
    if (gap) Trace("wave", "gap " + std::to_string(gap * 1000 / audio::kRate));
    return MMSYSERR_NOERROR;
  }

  void Reset() {
    audio::Locked([&](std::vector<audio::Notice>* notices) {
      // Waiting buffers go back to the client in queue order, including one that is partly played.
      for (Queued& q : queue_) Done(q.header, notices);
      queue_.clear();
      index_ = 0;
      frac_ = 0;
      played_ = 0;
      starved_ = 0;
    });
  }

  void SetPaused(bool paused) {
    audio::Locked([&](std::vector<audio::Notice>*) { paused_ = paused; });
  }

  // Counts input frames at the format's own rate, not output frames.
  uint64_t Played() {
    uint64_t played = 0;
    audio::Locked([&](std::vector<audio::Notice>*) { played = played_; });
    return played;
  }
  const WAVEFORMATEX& format() const { return format_; }
  const WAVEFORMATEX& pcm() const { return pcm_; }

  // Adds to what other inputs have already put in mix and never clears it. The 32-bit sums leave
  // room for several inputs before the final conversion.
  void Mix(int32_t* mix, size_t count, std::vector<audio::Notice>* notices) override {
    if (paused_) return;
    WORD left, right;
    audio::GetLineVolume(audio::Line::WaveOut, &left, &right);
    size_t k = 0;
    // When this path returns early the queue is empty, so the loop below has nothing left to do.
    if (step_ == kOne) k = MixSameRate(mix, count, left, right, notices);
    for (; k < count && !queue_.empty(); ++k) {
      int32_t a[2], b[2];
      FrameAt(queue_.front(), index_, a);
      // Without a following frame the current one is held. Otherwise the two are blended: values
      // 100 and 200 with frac_ at 2^31 give 150.
      if (frac_ && NextFrame(b)) {
        for (int c = 0; c < 2; ++c)
          a[c] += static_cast<int32_t>((int64_t{b[c] - a[c]} * static_cast<int64_t>(frac_)) >> 32);
      }
      // 65535 is full volume and leaves the sample unchanged.
      mix[2 * k] += static_cast<int32_t>(int64_t{a[0]} * left / 65535);
      mix[2 * k + 1] += static_cast<int32_t>(int64_t{a[1]} * right / 65535);
      // The whole part moves the queue and the fraction stays: from 0.75 a step of 0.5 gives 1.25,
      // so one frame is passed and 0.25 remains.
      uint64_t next = frac_ + step_;
      frac_ = next & (kOne - 1);
      Advance(next >> 32, notices);
    }
    // Silence before the first sound is not a gap, so counting starts once something has played.
    if (played_ > 0) starved_ += count - k;
  }

  // At the output's rate frames map one to one: whole runs of a buffer at
  // a time. Answers the output frames made.
  size_t MixSameRate(int32_t* mix, size_t count, WORD left, WORD right, std::vector<audio::Notice>* notices) {
    size_t k = 0;
    while (k < count && !queue_.empty()) {
      const Queued& q = queue_.front();
      // Stops at the end of the block or of the buffer, whichever is nearer. It is at least 1,
      // since empty buffers are not queued and finished ones are removed.
      size_t run = std::min<size_t>(count - k, q.frames - index_);
      const uint8_t* p = q.data + index_ * pcm_.nBlockAlign;
      int32_t* m = mix + 2 * k;
      bool stereo = pcm_.nChannels == 2;
      for (size_t i = 0; i < run; ++i) {
        int32_t l, r;
        if (pcm_.wBitsPerSample == 16) {
          // Joins the bytes low first, as wave data stores them, and the cast restores the sign.
          // This also works when the data is not aligned for 16-bit reads.
          l = static_cast<int16_t>(p[0] | (p[1] << 8));
          r = stereo ? static_cast<int16_t>(p[2] | (p[3] << 8)) : l;
        } else {
          // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
          // 32512.
          l = (int32_t{p[0]} - 128) * 256;
          r = stereo ? (int32_t{p[1]} - 128) * 256 : l;
        }
        p += pcm_.nBlockAlign;
        m[2 * i] += static_cast<int32_t>(int64_t{l} * left / 65535);
        m[2 * i + 1] += static_cast<int32_t>(int64_t{r} * right / 65535);
      }
      k += run;
      // May remove the buffer that q and p refer to, so neither is used after this.
      Advance(run, notices);
    }
    return k;
  }

  bool FramesToNextNotice(uint64_t* frames) const override {
    if (paused_ || queue_.empty()) return false;
    // What is left of the first buffer in fixed point, divided by the step and rounded up below:
    // 10 frames at half the output rate take 20 output frames. Whole buffers behind it do not
    // matter, since the first one to finish gives the next notice.
    uint64_t remaining = (queue_.front().frames - index_) * kOne - frac_;
    *frames = (remaining + step_ - 1) / step_;
    return true;
  }

 private:
  struct Queued {
    WAVEHDR* header;
    const uint8_t* data;
    size_t frames;
    std::vector<uint8_t> pcm;  // a compressed buffer, decoded
  };

  // Marks the header at once but leaves the message on the list, so no client code runs in here.
  // The notice holds copies, not a pointer to the device.
  void Done(WAVEHDR* h, std::vector<audio::Notice>* notices) {
    SetFlags(h, WHDR_DONE, WHDR_INQUEUE);
    Client c = client_;
    notices->push_back([c, h] { c.Notify(MM_WOM_DONE, h); });
  }

  // Can cross buffers: with 3 frames left in the first, advancing by 5 finishes it and takes 2
  // from the next. What remains when the queue runs out is dropped.
  void Advance(uint64_t frames, std::vector<audio::Notice>* notices) {
    while (frames > 0 && !queue_.empty()) {
      Queued& q = queue_.front();
      uint64_t take = std::min<uint64_t>(frames, q.frames - index_);
      index_ += take;
      played_ += take;
      frames -= take;
      if (index_ == q.frames) {
        Done(q.header, notices);
        queue_.pop_front();
        index_ = 0;
      }
    }
  }

  // Stereo 16-bit values of a frame.
  void FrameAt(const Queued& q, size_t i, int32_t out[2]) const {
    const uint8_t* p = q.data + i * pcm_.nBlockAlign;
    int32_t v[2] = {0, 0};
    for (int c = 0; c < pcm_.nChannels; ++c) {
      if (pcm_.wBitsPerSample == 8)
        v[c] = (int32_t{p[c]} - 128) * 256;
      else
        v[c] = static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8));
    }
    out[0] = v[0];
    // Mono is sent to both sides.
    out[1] = pcm_.nChannels == 2 ? v[1] : v[0];
  }

  // The frame after the current one, where it is queued already.
  bool NextFrame(int32_t out[2]) const {
    // Needs a queue that is not empty. Looking into the second buffer keeps the interpolation
    // smooth across the seam, and its frame 0 exists because empty buffers are never queued.
    const Queued& head = queue_.front();
    if (index_ + 1 < head.frames) {
      FrameAt(head, index_ + 1, out);
      return true;
    }
    if (queue_.size() < 2) return false;
    FrameAt(queue_[1], 0, out);
    return true;
  }

  bool Decode(WAVEHDR* h, std::vector<uint8_t>* out) {
    DWORD size = 0;
    // Asks how much room the decoded sound may need; the length actually written is known after
    // the conversion.
    if (acmStreamSize(decoder_, h->dwBufferLength, &size, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) return false;
    out->resize(size);
    ACMSTREAMHEADER a{};
    a.cbStruct = sizeof a;
    a.pbSrc = reinterpret_cast<LPBYTE>(h->lpData);
    a.cbSrcLength = h->dwBufferLength;
    a.pbDst = out->data();
    a.cbDstLength = size;
    if (acmStreamConvert(decoder_, &a, ACM_STREAMCONVERTF_BLOCKALIGN) != MMSYSERR_NOERROR) return false;
    // Cut to what was written, since Write takes the frame count from this size and would
    // otherwise play the unused rest.
    out->resize(a.cbDstLengthUsed);
    return true;
  }

  // Kept beside pcm_ because byte positions are reported in the format the client opened, while
  // mixing works on the decoded one.
  WAVEFORMATEX format_;  // as opened
  WAVEFORMATEX pcm_;     // as played
  HACMSTREAM decoder_;   // compressed formats only
  Client client_;
  uint64_t step_;
  // Under the output's lock:
  std::deque<Queued> queue_;
  size_t index_ = 0;   // frame of the first buffer now playing
  uint64_t frac_ = 0;  // between it and the next, in 1/2^32
  uint64_t played_ = 0;
  uint64_t starved_ = 0;  // output frames with nothing queued since sound last played
  bool paused_ = false;
};

HandleTable<WaveOutDevice, HWAVEOUT>& Devices() {
  // Never freed, so static destruction at exit does not tear down devices that are still open.
  static auto* table = new HandleTable<WaveOutDevice, HWAVEOUT>;
  return *table;
}

// The mapper as a UINT or widened to a pointer's width, or device 0.
bool IsMapper(UINT_PTR id) { return id == 0 || id == WAVE_MAPPER || id == ~UINT_PTR{0}; }

// Runs `f` on the open device, or answers that the handle is stale.
template <typename F>
MMRESULT WithDevice(HWAVEOUT handle, F f) {
  WaveOutDevice* d = Devices().Get(handle);
  if (!d) return MMSYSERR_INVALHANDLE;
  f(*d);
  return MMSYSERR_NOERROR;
}

// A null device is reported as a stale handle, which lets callers pass the table lookup straight
// in.
MMRESULT CheckHeader(WaveOutDevice* device, LPWAVEHDR header, UINT size) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

}  // namespace
}  // namespace orv::platform

using orv::platform::Devices;

UINT waveOutGetNumDevs() { return orv::platform::audio::OutputAvailable() ? 1 : 0; }

MMRESULT waveOutGetDevCaps(UINT_PTR deviceId, LPWAVEOUTCAPS caps, UINT size) {
  if (!orv::platform::IsMapper(deviceId) || !waveOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof(WAVEOUTCAPS)) return MMSYSERR_INVALPARAM;
  *caps = WAVEOUTCAPS{};
  caps->wMid = 1;
  caps->wPid = 2;
  caps->vDriverVersion = 0x0100;
  std::strncpy(caps->szPname, "Orvanta Wave Out", MAXPNAMELEN - 1);
  caps->dwFormats = 0xFFF;  // 8 and 16 bits, mono and stereo, at 11, 22 and 44 kHz
  caps->wChannels = 2;
  caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
  using namespace orv::platform;
  // A query asks whether the format would play: it needs no place for a handle and leaves no
  // device behind.
  bool query = flags & WAVE_FORMAT_QUERY;
  if (device) *device = nullptr;
  if (!IsMapper(deviceId) || !audio::OutputAvailable()) return MMSYSERR_BADDEVICEID;
  if (!format) return MMSYSERR_INVALPARAM;
  if (!query && !device) return MMSYSERR_INVALPARAM;
  DWORD kind = flags & CALLBACK_TYPEMASK;
  // Thread, task and event callbacks are refused, since Notify has no way to serve them.
  if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  // Comes before the rates and alignments are used as divisors further on.
  if (!WaveFormatIsSound(*format)) return WAVERR_BADFORMAT;
  WAVEFORMATEX pcm = *format;
  HACMSTREAM decoder = nullptr;
  if (format->wFormatTag != WAVE_FORMAT_PCM) {
    // The mapper decodes compressed sound to 16-bit PCM through the
    // compression manager.
    pcm = WAVEFORMATEX{WAVE_FORMAT_PCM, format->nChannels, format->nSamplesPerSec, 0, 0, 16, 0};
    // Worked out from the channels and rate: stereo at 22050 Hz gives 4 bytes a frame and 88200
    // bytes a second.
    pcm.nBlockAlign = static_cast<WORD>(pcm.nChannels * 2);
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    if (acmStreamOpen(query ? nullptr : &decoder, nullptr, format, &pcm, nullptr, 0, 0,
                      query ? ACM_STREAMOPENF_QUERY : 0) != MMSYSERR_NOERROR)
      return WAVERR_BADFORMAT;
  } else if (!PcmFormatIsPlayable(*format)) {
    return WAVERR_BADFORMAT;
  }
  if (query) return MMSYSERR_NOERROR;
  Client client{nullptr, kind, callback, instance};
  // The device owns the decoder from here and closes it in its destructor.
  auto owned = std::make_unique<WaveOutDevice>(*format, pcm, decoder, client);
  WaveOutDevice* d = owned.get();
  HWAVEOUT handle = Devices().Add(std::move(owned));
  // The handle exists only after the table has the device. It is filled in before the output can
  // see the device, so no notice goes out with a null handle.
  d->client().handle = handle;
  if (!audio::Add(d)) {
    Devices().Remove(handle);
    return MMSYSERR_NODRIVER;
  }
  *device = handle;
  Trace("wave", "open " + std::to_string(format->wFormatTag) + " " + std::to_string(format->nChannels) + " " +
                    std::to_string(format->nSamplesPerSec) + " " + std::to_string(format->wBitsPerSample));
  // The device holds its own copy of the client, so the local one needs the handle too. The open
  // message goes last, when *device is already set and a callback can use it.
  client.handle = handle;
  client.Notify(MM_WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  using namespace orv::platform;
  WaveOutDevice* d = Devices().Get(device);
  if (!d) return MMSYSERR_INVALHANDLE;
  // Buffers still in the queue block the close; waveOutReset hands them back first.
  if (d->Busy()) return WAVERR_STILLPLAYING;
  // Taken out of the output before the table lets go of it, so the mixer does not reach a device
  // that is gone.
  audio::Remove(d);
  // Copied while the device still exists, because the close message is sent after its removal.
  Client client = d->client();
  Devices().Remove(device);
  Trace("wave", "close");
  client.Notify(MM_WOM_CLOSE, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  using namespace orv::platform;
  if (MMRESULT r = CheckHeader(Devices().Get(device), header, size)) return r;
  // A null data pointer is accepted only with a length of zero.
  if (!header->lpData && header->dwBufferLength) return MMSYSERR_INVALPARAM;
  SetFlags(header, WHDR_PREPARED, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  using namespace orv::platform;
  if (MMRESULT r = CheckHeader(Devices().Get(device), header, size)) return r;
  // A queued header has to stay prepared until it is done or the device is reset.
  if (Flags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  SetFlags(header, 0, WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  using namespace orv::platform;
  WaveOutDevice* d = Devices().Get(device);
  if (MMRESULT r = CheckHeader(d, header, size)) return r;
  DWORD flags = Flags(header);
  if (!(flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // The same header cannot be queued twice, as its flags can describe just one place in the queue.
  if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  return d->Write(header);
}

MMRESULT waveOutReset(HWAVEOUT device) {
  return orv::platform::WithDevice(device, [](orv::platform::WaveOutDevice& d) { d.Reset(); });
}

MMRESULT waveOutPause(HWAVEOUT device) {
  return orv::platform::WithDevice(device, [](orv::platform::WaveOutDevice& d) { d.SetPaused(true); });
}

MMRESULT waveOutRestart(HWAVEOUT device) {
  return orv::platform::WithDevice(device, [](orv::platform::WaveOutDevice& d) { d.SetPaused(false); });
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size) {
  using namespace orv::platform;
  WaveOutDevice* d = Devices().Get(device);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  uint64_t played = d->Played();
  const WAVEFORMATEX& pcm = d->pcm();
  switch (time->wType) {
    case TIME_MS:
      // Frames to milliseconds: 11025 frames at 22050 Hz are 500 ms.
      time->u.ms = static_cast<DWORD>(played * 1000 / pcm.nSamplesPerSec);
      break;
    case TIME_SAMPLES:
      time->u.sample = static_cast<DWORD>(played);
      break;
    default:
      // Bytes of the format as opened (compressed ones by their byte rate).
      time->wType = TIME_BYTES;
      // PCM positions are exact. A compressed one is an estimate from the average byte rate: 11025
      // frames at 22050 Hz and 11100 bytes a second give 5550. Other time types are answered in
      // bytes too, and wType tells the caller so.
      if (d->format().wFormatTag == WAVE_FORMAT_PCM)
        time->u.cb = static_cast<DWORD>(played * pcm.nBlockAlign);
      else
        time->u.cb = static_cast<DWORD>(played * d->format().nAvgBytesPerSec / pcm.nSamplesPerSec);
      break;
  }
  return MMSYSERR_NOERROR;
}
