/*
 * Turns a position in a video stream into a packed DIB held in one buffer that later frames
 * overwrite. GetFrame decides whether the picture shown still serves, whether a frame decoded
 * ahead fits, or whether to decode on or seek first; DecodeTo then pulls frames from the codec and
 * Convert writes the chosen one into the DIB. lastPts_ follows the decoder and shownPts_ the
 * picture, and the two may differ. Open has to come first, and it decodes the first frame itself.
 */
#include "platform/vfw/avi_frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cstring>

#include "platform/gdi/packed_dib.h"

namespace orv::platform {
namespace {

// Palette pictures are copied without a scaler, so 8 bits never gets here and the default stands
// for 24.
AVPixelFormat DibPixelFormat(int bits) {
  switch (bits) {
    case 16: return AV_PIX_FMT_RGB555LE;
    case 32: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_BGR24;
  }
}

}  // namespace

AviFrameDecoder::~AviFrameDecoder() {
  avcodec_free_context(&codec_);
  av_packet_free(&packet_);
  av_frame_free(&shown_);
  av_frame_free(&ahead_);
  sws_freeContext(scaler_);
}

bool AviFrameDecoder::ChooseOutput(const BITMAPINFOHEADER* wanted) {
  // 0: the stream's own depth when it has a palette, else 24 bits, known
  // once the first frame is out.
  bits_ = 0;
  // The best-display request is a constant in place of a pointer, so it is compared before
  // anything is read through `wanted`.
  if (!wanted || wanted == reinterpret_cast<const BITMAPINFOHEADER*>(AVIGETFRAMEF_BESTDISPLAYFMT)) return true;
  if (wanted->biCompression != BI_RGB) return false;
  if (wanted->biWidth != 0 && wanted->biWidth != width_) return false;
  // Sizes are not scaled: for a picture 240 lines high, 0, 240 and -240 pass. The 64-bit negation
  // keeps the lowest LONG from overflowing.
  if (wanted->biHeight != 0 && wanted->biHeight != height_ && int64_t(wanted->biHeight) != -int64_t(height_))
    return false;
  topDown_ = wanted->biHeight < 0;
  switch (wanted->biBitCount) {
    case 8:
      // No colours are reduced to a palette: Convert turns down frames that are not PAL8 already,
      // so asking for 8 bits of a true-colour stream makes Open fail.
      palette_ = true;
      [[fallthrough]];
    case 16:
    case 24:
    case 32:
      bits_ = wanted->biBitCount;
      return true;
    default:
      return false;
  }
}

bool AviFrameDecoder::Open(std::shared_ptr<const AviFileDescriptor> file, int stream, const AviStreamHeaders& headers,
                           const BITMAPINFOHEADER* wanted, const char* container) {
  if (!demuxer_.Open(std::move(file), stream, container)) return false;
  const AVCodecParameters* parameters = demuxer_.Stream()->codecpar;
  if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) return false;
  width_ = parameters->width;
  height_ = parameters->height;
  // Both limits matter: 8192 by 2048 is just allowed, while 8192 by 4096 has legal sides but too
  // many pixels.
  if (width_ <= 0 || height_ <= 0 || width_ > kMaxAviFrameSide || height_ > kMaxAviFrameSide ||
      int64_t(width_) * height_ > kMaxAviFramePixels)
    return false;
  if (!ChooseOutput(wanted)) return false;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder) return false;
  codec_ = avcodec_alloc_context3(decoder);
  packet_ = av_packet_alloc();
  if (!codec_ || !packet_ || avcodec_parameters_to_context(codec_, parameters) < 0) return false;
  // The codec gets the cap too, as the coded data can state a size of its own.
  codec_->max_pixels = kMaxAviFramePixels;
  codec_->thread_count = 1;
  if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
  first_ = headers.info.dwStart;
  length_ = headers.info.dwLength;
  // Decoding a frame now settles the depth and lets an output format that cannot be made fail
  // here. A stream of length 0 fails as well, having no first frame.
  return GetFrame(first_) != nullptr;
}

// Decoding only runs forward, and a drained codec gives nothing until it is flushed. With the last
// frame at 40, asking for 45 reads on if the nearest key frame is at 30; asking for 100 seeks if
// there is one at 90.
bool AviFrameDecoder::NeedsSeek(int64_t timestamp) const {
  if (lastPts_ == INT64_MIN || drained_ || timestamp <= lastPts_) return true;
  // A key frame past the last decoded one is nearer by seeking.
  const AVIndexEntry* key =
      avformat_index_get_entry_from_timestamp(demuxer_.Stream(), timestamp, AVSEEK_FLAG_BACKWARD);
  return key && key->timestamp > lastPts_;
}

// Decodes until the frame of `timestamp`, or the last one before it when
// the file dropped that frame; *best is the frame found (owned), or null.
bool AviFrameDecoder::DecodeTo(int64_t timestamp, AVFrame** best) {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return false;
  for (;;) {
    // Frames the codec already holds are taken first; a packet is sent only when it reports that
    // it needs more.
    int result = avcodec_receive_frame(codec_, frame);
    if (result == 0) {
      int64_t pts = frame->best_effort_timestamp;
      // A frame without a time counts on from the last one; right after a restart it is taken for
      // the frame asked for.
      if (pts == AV_NOPTS_VALUE) pts = lastPts_ == INT64_MIN ? timestamp : lastPts_ + 1;
      lastPts_ = pts;
      if (pts > timestamp) {
        // GetFrame or Restart has emptied ahead_ before this, so no frame is overwritten. Asked
        // for 7 with frames at 5, 6 and 9, *best ends as 6 and 9 waits here.
        ahead_ = frame;
        return true;
      }
      av_frame_free(best);
      *best = frame;
      frame = av_frame_alloc();
      if (!frame) return false;
      if (pts == timestamp) break;
      continue;
    }
    if (result == AVERROR_EOF) {
      drained_ = true;
      break;
    }
    // Any other decoding error ends the search with what was found so far; false is kept for
    // running out of memory.
    if (result != AVERROR(EAGAIN)) break;
    if (!demuxer_.ReadPacket(packet_)) {
      // At the end of the file a null packet starts draining, which brings out the frames the
      // codec held back before it reports its end.
      if (avcodec_send_packet(codec_, nullptr) < 0) break;
      continue;
    }
    // An empty chunk is a dropped frame; a damaged packet is skipped.
    if (packet_->size > 0) avcodec_send_packet(codec_, packet_);
  }
  av_frame_free(&frame);
  return true;
}

bool AviFrameDecoder::Restart(bool fromStart, int64_t timestamp) {
  if (!(fromStart ? demuxer_.Rewind() : demuxer_.Seek(timestamp))) return false;
  // Without the flush, frames from the old position could still come out. The picture shown and
  // its time are left alone, so GetFrame can still answer for it.
  avcodec_flush_buffers(codec_);
  av_frame_free(&ahead_);
  lastPts_ = INT64_MIN;
  drained_ = false;
  return true;
}

void* AviFrameDecoder::GetFrame(int64_t pos) {
  if (!codec_ || pos < first_ || pos - first_ >= length_) return nullptr;
  // Timestamps count from 0: with first_ 10 and length_ 5, positions 10 to 14 become 0 to 4.
  int64_t timestamp = pos - first_;
  if (timestamp == shownPts_) return dib_.data();
  AVFrame* best = nullptr;
  if (ahead_ && ahead_->best_effort_timestamp == timestamp) {
    best = ahead_;
    ahead_ = nullptr;
  } else if (ahead_ && shownPts_ < timestamp && timestamp < ahead_->best_effort_timestamp) {
    // Dropped frames repeat the one before.
    shownPts_ = timestamp;
    return dib_.data();
  } else {
    bool seek = NeedsSeek(timestamp);
    if (seek) {
      if (!Restart(false, timestamp)) return nullptr;
    } else if (ahead_) {
      best = ahead_;  // before the frame asked for: a candidate
      ahead_ = nullptr;
    }
    if (!DecodeTo(timestamp, &best)) {
      av_frame_free(&best);
      return nullptr;
    }
    // Reading on found no newer frame up to this time, so the picture shown still holds. After a
    // seek that does not follow, since the frames between were skipped.
    if (!best && !seek && shown_ && shownPts_ < timestamp) {
      shownPts_ = timestamp;
      return dib_.data();
    }
    // A seek that landed past the frame: decode from the start.
    if (!best && seek && (!Restart(true, timestamp) || !DecodeTo(timestamp, &best))) {
      av_frame_free(&best);
      return nullptr;
    }
  }
  if (!best || !Convert(best)) {
    av_frame_free(&best);
    return nullptr;
  }
  av_frame_free(&shown_);
  shown_ = best;
  // The time asked for is stored, not the frame's own, so asking again for a dropped frame returns
  // at once.
  shownPts_ = timestamp;
  return dib_.data();
}

bool AviFrameDecoder::Convert(const AVFrame* frame) {
  if (frame->width != width_ || frame->height != height_) return false;
  // The first frame fixes the depth for all later ones; once a palette is chosen, a frame of
  // another kind is refused.
  if (bits_ == 0) {
    palette_ = frame->format == AV_PIX_FMT_PAL8;
    bits_ = palette_ ? 8 : 24;
  }
  if (palette_ && frame->format != AV_PIX_FMT_PAL8) return false;
  gdi::PackedDibLayout layout;
  if (!gdi::MeasurePackedDib(width_, height_, bits_, false, &layout)) return false;
  dib_.assign(layout.totalBytes, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib_.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width_;
  header->biHeight = topDown_ ? -height_ : height_;
  header->biPlanes = 1;
  header->biBitCount = WORD(bits_);
  header->biCompression = BI_RGB;
  header->biSizeImage = DWORD(layout.imageBytes);
  header->biClrUsed = palette_ ? 256 : 0;
  uint8_t* bits = dib_.data() + layout.bitsOffset;
  const size_t rowBytes = layout.rowBytes;
  if (palette_) {
    auto* colours = reinterpret_cast<RGBQUAD*>(header + 1);
    // PAL8 keeps its colours as 32-bit words with blue lowest: 0xFF112233 becomes blue 0x33, green
    // 0x22, red 0x11, and the alpha is dropped.
    const auto* argb = reinterpret_cast<const uint32_t*>(frame->data[1]);
    for (int i = 0; i < 256; ++i)
      colours[i] = RGBQUAD{BYTE(argb[i]), BYTE(argb[i] >> 8), BYTE(argb[i] >> 16), 0};
    for (int y = 0; y < height_; ++y)
      std::memcpy(bits + size_t(Row(y)) * rowBytes, frame->data[0] + ptrdiff_t(y) * frame->linesize[0],
                  size_t(width_));
    return true;
  }
  // Both sizes are equal, so only the pixel format changes. The scaler is reused until a frame
  // arrives in another format.
  scaler_ = sws_getCachedContext(scaler_, width_, height_, AVPixelFormat(frame->format), width_, height_,
                                 DibPixelFormat(bits_), SWS_POINT | SWS_BITEXACT, nullptr,
                                 nullptr, nullptr);
  if (!scaler_) return false;
  rows_.assign(rowBytes * size_t(height_), 0);
  uint8_t* planes[4] = {rows_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {int(rowBytes), 0, 0, 0};
  if (sws_scale(scaler_, frame->data, frame->linesize, 0, height_, planes, strides) != height_) return false;
  for (int y = 0; y < height_; ++y)
    std::memcpy(bits + size_t(Row(y)) * rowBytes, rows_.data() + size_t(y) * rowBytes, rowBytes);
  return true;
}

}  // namespace orv::platform
