/*
 * Converts ADPCM or PCM sound to PCM at the same sample rate, through streams that callers hold by
 * handle. Opening checks the format pair, builds a decoder for compressed sources and a sample
 * converter for all, then files the stream in a shared table. Later calls find it there and work
 * with the table's lock held, so a close can't free a stream during a conversion, and conversions
 * on different streams wait for each other. Sizes are counted in whole source blocks, whose fixed
 * sample count ties source bytes to destination bytes.
 */
#include "platform/vfw/acm.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/handle_table.h"
#include "platform/mm/wave_format_check.h"

namespace orv::platform {
namespace {

// Output samples in one block of a compressed format, 0 for a block that
// cannot hold its own headers.
DWORD SamplesPerBlock(const WAVEFORMATEX& f) {
  DWORD ch = f.nChannels, align = f.nBlockAlign;
  switch (f.wFormatTag) {
    case WAVE_FORMAT_IMA_ADPCM:
      // Each channel has a 4-byte header, and the data follows in 4-byte groups per channel. A
      // block with no data or with a broken group is refused.
      if (f.wBitsPerSample != 4 || align <= 4 * ch || (align - 4 * ch) % (4 * ch)) return 0;
      // Each data byte holds two samples, and the header holds one more per channel. A mono block
      // of 256 bytes gives 252 * 2 + 1 = 505.
      return (align - 4 * ch) * 2 / ch + 1;
    case WAVE_FORMAT_ADPCM:
      if (align <= 7 * ch) return 0;
      // The 7-byte header of each channel holds two whole samples, so a mono block of 256 bytes
      // gives 249 * 2 + 2 = 500.
      return (align - 7 * ch) * 2 / ch + 2;
    default:
      return 0;
  }
}

AVCodecID CodecOf(WORD tag) {
  switch (tag) {
    case WAVE_FORMAT_IMA_ADPCM: return AV_CODEC_ID_ADPCM_IMA_WAV;
    case WAVE_FORMAT_ADPCM: return AV_CODEC_ID_ADPCM_MS;
    default: return AV_CODEC_ID_NONE;
  }
}

AVSampleFormat SampleFormatOf(const WAVEFORMATEX& pcm) {
  // Both are interleaved formats, and 8-bit wave data is unsigned. Any other width is taken as
  // 16-bit, so PCM formats must pass Supported first.
  return pcm.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

// One conversion: a decoder for compressed sources, then the sample
// converter to the destination's PCM.
class AcmStream {
 public:
  // The library's free functions accept null, so a stream whose Open stopped halfway is cleaned up
  // the same way. The codec context frees its extradata too.
  ~AcmStream() {
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&swr_);
  }

  // False when the pair is not one this layer converts.
  static bool Supported(const WAVEFORMATEX& src, const WAVEFORMATEX& dst) {
    if (!PcmFormatIsPlayable(dst) || !WaveFormatIsSound(src)) return false;
    if (src.nSamplesPerSec != dst.nSamplesPerSec) return false;  // rates are the device's to change
    if (src.wFormatTag == WAVE_FORMAT_PCM) return PcmFormatIsPlayable(src);
    return CodecOf(src.wFormatTag) != AV_CODEC_ID_NONE && SamplesPerBlock(src) > 0;
  }

  // The source comes by pointer because its extra bytes lie directly behind the structure, and a
  // copied structure would lose them. Call once, after Supported has accepted the pair; after a
  // failure the object is only fit to be destroyed.
  bool Open(const WAVEFORMATEX* src, const WAVEFORMATEX& dst) {
    // For PCM, cbSize carries no meaning and may hold anything, so it is not used as a length.
    size_t extra = src->wFormatTag == WAVE_FORMAT_PCM ? 0 : src->cbSize;
    src_ = *src;
    extra_.assign(reinterpret_cast<const uint8_t*>(src + 1), reinterpret_cast<const uint8_t*>(src + 1) + extra);
    dst_ = dst;
    AVChannelLayout out;
    av_channel_layout_default(&out, dst.nChannels);
    AVChannelLayout in;
    av_channel_layout_default(&in, src->nChannels);
    AVSampleFormat inFormat = SampleFormatOf(*src);
    if (src->wFormatTag != WAVE_FORMAT_PCM) {
      const AVCodec* decoder = avcodec_find_decoder(CodecOf(src->wFormatTag));
      if (!decoder) return false;
      codec_ = avcodec_alloc_context3(decoder);
      packet_ = av_packet_alloc();
      frame_ = av_frame_alloc();
      if (!codec_ || !packet_ || !frame_) return false;
      codec_->sample_rate = static_cast<int>(src->nSamplesPerSec);
      av_channel_layout_copy(&codec_->ch_layout, &in);
      codec_->block_align = src->nBlockAlign;
      codec_->bits_per_coded_sample = src->wBitsPerSample;
      if (!extra_.empty()) {
        // Allocated by the library's own allocator because the codec context will free it. The
        // zeroed padding is there because decoders may read past the end.
        codec_->extradata = static_cast<uint8_t*>(av_mallocz(extra_.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codec_->extradata) return false;
        std::memcpy(codec_->extradata, extra_.data(), extra_.size());
        codec_->extradata_size = static_cast<int>(extra_.size());
      }
      if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
      // The decoder picks its own sample format, known once it is open; the value guessed from the
      // source's bit width holds only for PCM.
      inFormat = codec_->sample_fmt;
    }
    if (swr_alloc_set_opts2(&swr_, &out, SampleFormatOf(dst), static_cast<int>(dst.nSamplesPerSec), &in, inFormat,
                            static_cast<int>(src->nSamplesPerSec), 0, nullptr) < 0)
      return false;
    // Mono is both channels at full level, stereo to mono their mean (not
    // the library's -3 dB centre).
    if (src->nChannels != dst.nChannels) {
      // Rows are outputs and columns inputs, with the source's channel count as the stride. Stereo
      // samples 100 and 50 become 75 in mono. The matrix has to be set before swr_init.
      const double up[2] = {1.0, 1.0};
      const double down[2] = {0.5, 0.5};
      if (swr_set_matrix(swr_, src->nChannels == 1 ? up : down, src->nChannels) < 0) return false;
    }
    return swr_init(swr_) >= 0;
  }

  MMRESULT Size(DWORD input, LPDWORD output, DWORD flags) const {
    bool compressed = codec_ != nullptr;
    DWORD spb = compressed ? SamplesPerBlock(src_) : 1;
    DWORD srcUnit = src_.nBlockAlign;
    // Widened to 64 bits so that an oversized result is caught below instead of wrapping.
    uint64_t dstUnit = uint64_t{spb} * dst_.nBlockAlign;
    uint64_t result;
    switch (flags & ACM_STREAMSIZEF_QUERYMASK) {
      // For mono IMA blocks of 256 bytes into 16-bit mono, a block makes 505 * 2 = 1010 bytes, so
      // 300 source bytes count as 2 blocks and give 2020.
      case ACM_STREAMSIZEF_SOURCE:
        // The most it makes: a partial block counts whole.
        result = (uint64_t{input} + srcUnit - 1) / srcUnit * dstUnit;
        break;
      // Rounds down, so the output of the source bytes reported always fits: 3000 bytes hold two
      // 1010-byte blocks, giving 512.
      case ACM_STREAMSIZEF_DESTINATION:
        result = uint64_t{input} / dstUnit * srcUnit;
        break;
      default:
        return MMSYSERR_INVALFLAG;
    }
    // Zero means no input, or a destination smaller than one block.
    if (result == 0 || result > 0xFFFFFFFFu) return ACMERR_NOTPOSSIBLE;
    *output = static_cast<DWORD>(result);
    return MMSYSERR_NOERROR;
  }

  MMRESULT Convert(LPACMSTREAMHEADER h) {
    h->cbSrcLengthUsed = 0;
    h->cbDstLengthUsed = 0;
    DWORD unit = src_.nBlockAlign;
    DWORD spb = codec_ ? SamplesPerBlock(src_) : 1;
    DWORD dstUnit = spb * dst_.nBlockAlign;
    const uint8_t* in = h->pbSrc;
    uint8_t* out = h->pbDst;
    DWORD units = h->cbSrcLength / unit;
    // Limited by both buffers, and the caller learns from the used lengths what is left. With the
    // same IMA blocks, 600 source bytes hold 2 blocks but 1500 destination bytes hold 1, so 256
    // bytes are used and 1010 made.
    if (dstUnit) units = std::min<DWORD>(units, h->cbDstLength / dstUnit);
    if (!codec_) {
      // A PCM unit is one frame, so a single call handles the whole buffer.
      int made = Resample(&in, static_cast<int>(units), out, static_cast<int>(h->cbDstLength / dst_.nBlockAlign));
      if (made < 0) return MMSYSERR_ERROR;
      h->cbSrcLengthUsed = units * unit;
      h->cbDstLengthUsed = static_cast<DWORD>(made) * dst_.nBlockAlign;
      return MMSYSERR_NOERROR;
    }
    DWORD room = h->cbDstLength / dst_.nBlockAlign;  // destination frames
    for (DWORD b = 0; b < units; ++b) {
      packet_->data = const_cast<uint8_t*>(in + size_t{b} * unit);
      packet_->size = static_cast<int>(unit);
      if (avcodec_send_packet(codec_, packet_) < 0) {
        // A damaged block plays as silence of its length, so the sound
        // keeps its time.
        DWORD frames = std::min(spb, room);
        // Silence is the midpoint of unsigned 8-bit samples, 128, and zero for signed 16-bit ones.
        std::memset(out, dst_.wBitsPerSample == 8 ? 128 : 0, size_t(frames) * dst_.nBlockAlign);
        out += size_t(frames) * dst_.nBlockAlign;
        room -= frames;
        h->cbSrcLengthUsed += unit;
        continue;
      }
      // Drains the decoder before the next block is sent, as it may refuse new input while output
      // is waiting.
      while (avcodec_receive_frame(codec_, frame_) == 0) {
        // Holds one pointer per channel for planar formats and a single one for interleaved, as
        // the converter expects for the decoder's format.
        const uint8_t** planes = const_cast<const uint8_t**>(frame_->extended_data);
        int made = Resample(planes, frame_->nb_samples, out, static_cast<int>(room));
        av_frame_unref(frame_);
        if (made < 0) return MMSYSERR_ERROR;
        out += size_t(made) * dst_.nBlockAlign;
        room -= static_cast<DWORD>(made);
      }
      h->cbSrcLengthUsed += unit;
    }
    h->cbDstLengthUsed = static_cast<DWORD>(out - h->pbDst);
    return MMSYSERR_NOERROR;
  }

 private:
  // Frames made into `out` (at most `room`), or -1.
  int Resample(const uint8_t** in, int frames, uint8_t* out, int room) {
    // One plane is enough because the destination is interleaved.
    uint8_t* planes[1] = {out};
    return swr_convert(swr_, planes, room, in, frames);
  }

  WAVEFORMATEX src_{};
  std::vector<uint8_t> extra_;
  WAVEFORMATEX dst_{};
  // Null for a PCM source, which is how Size and Convert tell the two cases apart.
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
};

// The lock guards the streams as well as the table, since a stream's decoder and converter keep
// state between calls.
struct Streams {
  std::mutex lock;  // wave-out decodes on the program's thread, readers may not
  HandleTable<AcmStream, HACMSTREAM> table;
};
Streams& TheStreams() {
  // Never deleted, so it remains usable by code that runs during program exit. Its first creation
  // is thread-safe by the language.
  static auto* streams = new Streams;
  return *streams;
}

}  // namespace
}  // namespace orv::platform

using namespace orv::platform;

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER, LPCWAVEFORMATEX source, LPCWAVEFORMATEX destination,
                       LPWAVEFILTER filter, DWORD_PTR, DWORD_PTR, DWORD flags) {
  bool query = flags & ACM_STREAMOPENF_QUERY;
  // Cleared first, so each failure, and a query, leaves the caller with a null handle.
  if (stream) *stream = nullptr;
  if (!source || !destination || (!query && !stream)) return MMSYSERR_INVALPARAM;
  if (flags & ACM_STREAMOPENF_ASYNC) return MMSYSERR_INVALFLAG;
  if (filter) return ACMERR_NOTPOSSIBLE;
  if (!AcmStream::Supported(*source, *destination)) return ACMERR_NOTPOSSIBLE;
  // A query builds the stream as well, so its answer covers whether the decoder really opens; the
  // temporary stream is destroyed on return.
  auto s = std::make_unique<AcmStream>();
  if (!s->Open(source, *destination)) return ACMERR_NOTPOSSIBLE;
  if (query) return MMSYSERR_NOERROR;
  Streams& all = TheStreams();
  // Taken only to add the finished stream, so a slow open doesn't hold up running conversions.
  std::lock_guard<std::mutex> guard(all.lock);
  *stream = all.table.Add(std::move(s));
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD) {
  Streams& all = TheStreams();
  std::lock_guard<std::mutex> guard(all.lock);
  return all.table.Remove(stream) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags) {
  Streams& all = TheStreams();
  std::lock_guard<std::mutex> guard(all.lock);
  AcmStream* s = all.table.Get(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!output) return MMSYSERR_INVALPARAM;
  return s->Size(input, output, flags);
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
  Streams& all = TheStreams();
  std::lock_guard<std::mutex> guard(all.lock);
  if (!all.table.Get(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) || !header->pbSrc || !header->pbDst)
    return MMSYSERR_INVALPARAM;
  // Preparing only sets this flag; the buffers are neither copied nor locked.
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
  Streams& all = TheStreams();
  std::lock_guard<std::mutex> guard(all.lock);
  if (!all.table.Get(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
  Streams& all = TheStreams();
  std::lock_guard<std::mutex> guard(all.lock);
  AcmStream* s = all.table.Get(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  // A null buffer is accepted as long as its length is zero.
  if ((header->cbSrcLength && !header->pbSrc) || (header->cbDstLength && !header->pbDst)) return MMSYSERR_INVALPARAM;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
  MMRESULT r = s->Convert(header);
  // Set after a failure too: it says the call has finished, and the return code says how.
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return r;
}
