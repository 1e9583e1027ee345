/*
 * Maps positions in a stream to the demuxer's packets and copies samples out of them. A position
 * is a byte when the stream has a sample size, otherwise a chunk number. Read turns a request into
 * positions and calls Reach for each stretch, which steps with Next or seeks. The current packet
 * covers packetStart_ up to but not including packetEnd_, and it is kept between calls so that
 * reading in order needs no seek.
 */
#include "platform/vfw/avi_sample_reader.h"

#include <algorithm>
#include <cstring>

namespace orv::platform {

AviSampleReader::AviSampleReader() = default;

AviSampleReader::~AviSampleReader() { av_packet_free(&packet_); }

bool AviSampleReader::Open(std::shared_ptr<const AviFileDescriptor> file, int stream, const AVISTREAMINFO& info) {
  info_ = info;
  sampleSize_ = info.dwSampleSize;
  packet_ = av_packet_alloc();
  return packet_ && demuxer_.Open(std::move(file), stream);
}

bool AviSampleReader::Next() {
  // Where a packet without a time begins: after the one before it, or at 0 when there is none.
  int64_t previousEnd = packetEnd_ < 0 ? 0 : packetEnd_;
  if (!demuxer_.ReadPacket(packet_)) {
    packetStart_ = packetEnd_ = -1;
    return false;
  }
  int64_t pts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
  int64_t start = previousEnd;
  if (pts != AV_NOPTS_VALUE) {
    // Times become samples of dwScale/dwRate seconds, then bytes. With a time base of 1/8000,
    // scale 1, rate 8000 and 2-byte samples, time 1000 is sample 1000 and byte 2000. The clamps
    // are there because AVRational holds ints.
    int64_t sample = pts;
    if (info_.dwScale && info_.dwRate)
      sample = av_rescale_q(pts, demuxer_.Stream()->time_base, AVRational{int(std::min<DWORD>(info_.dwScale, INT32_MAX)),
                                                                            int(std::min<DWORD>(info_.dwRate, INT32_MAX))});
    start = sampleSize_ ? sample * sampleSize_ : sample;
  }
  packetStart_ = start;
  packetEnd_ = start + (sampleSize_ ? packet_->size : 1);
  return true;
}

bool AviSampleReader::Reach(int64_t position) {
  if (packetStart_ >= 0 && position >= packetStart_ && position < packetEnd_) return true;
  // Up to about a second ahead is read on; further, or back, is a seek.
  int64_t second = sampleSize_ && info_.dwScale ? int64_t(info_.dwRate) / info_.dwScale * sampleSize_ : 32;
  bool onward = packetStart_ >= 0 && position >= packetEnd_ && position - packetEnd_ <= second;
  if (!onward) {
    int64_t sample = sampleSize_ ? position / sampleSize_ : position;
    int64_t timestamp = sample;
    if (info_.dwScale && info_.dwRate)
      timestamp = av_rescale_q(sample, AVRational{int(std::min<DWORD>(info_.dwScale, INT32_MAX)),
                                                  int(std::min<DWORD>(info_.dwRate, INT32_MAX))},
                               demuxer_.Stream()->time_base);
    packetStart_ = packetEnd_ = -1;
    if (!demuxer_.Seek(timestamp) || !Next() || packetStart_ > position) {
      // If the seek failed or landed too late, reading starts over at the first packet, and the
      // cleared range makes an untimed one count from 0.
      packetStart_ = packetEnd_ = -1;
      if (!demuxer_.Rewind() || !Next()) return false;
    }
  }
  while (position >= packetEnd_)
    if (!Next()) return false;
  // False when the position falls in a gap before the packet just reached.
  return position >= packetStart_;
}

HRESULT AviSampleReader::Read(int64_t start, int64_t samples, uint8_t* buffer, int64_t bufferBytes, LONG* bytes,
                              LONG* samplesRead) {
  if (bytes) *bytes = 0;
  if (samplesRead) *samplesRead = 0;
  int64_t first = start - int64_t(info_.dwStart);
  if (first < 0 || bufferBytes < 0 || (samples < 0 && samples != AVISTREAMREAD_CONVENIENT)) return AVIERR_BADPARAM;
  int64_t available = std::max<int64_t>(0, int64_t(info_.dwLength) - first);
  int64_t got = 0, done = 0;
  if (sampleSize_) {
    // With no buffer to fill, the convenient amount is everything left; otherwise it is what fits.
    if (samples == AVISTREAMREAD_CONVENIENT) samples = buffer ? bufferBytes / sampleSize_ : available;
    int64_t count = std::min(samples, available);
    if (!buffer) {
      if (bytes) *bytes = LONG(std::min<int64_t>(count * sampleSize_, INT32_MAX));
      if (samplesRead) *samplesRead = LONG(count);
      return AVIERR_OK;
    }
    if (count > 0 && bufferBytes < sampleSize_) {
      if (bytes) *bytes = LONG(sampleSize_);
      return AVIERR_BUFFERTOOSMALL;
    }
    // Only whole samples are copied: a 10-byte buffer takes two of 4 bytes.
    count = std::min(count, bufferBytes / sampleSize_);
    int64_t position = first * sampleSize_, end = position + count * sampleSize_;
    // The copy may span several packets. If one cannot be reached, the read ends short but still
    // succeeds.
    while (position < end && Reach(position)) {
      int64_t n = std::min(end, packetEnd_) - position;
      std::memcpy(buffer + got, packet_->data + (position - packetStart_), size_t(n));
      got += n;
      position += n;
    }
    got -= got % sampleSize_;
    done = got / sampleSize_;
  } else {
    if (samples == AVISTREAMREAD_CONVENIENT) samples = 1;
    int64_t count = std::min(samples, available);
    for (int64_t chunk = first; chunk < first + count && Reach(chunk); ++chunk) {
      // A first chunk that does not fit reports the size it needs; a later one just ends the read.
      // Without a buffer the packets are still read, to add up their sizes.
      if (buffer && got + packet_->size > bufferBytes) {
        if (done == 0) {
          if (bytes) *bytes = packet_->size;
          return AVIERR_BUFFERTOOSMALL;
        }
        break;
      }
      if (buffer) std::memcpy(buffer + got, packet_->data, size_t(packet_->size));
      got += packet_->size;
      ++done;
    }
  }
  if (bytes) *bytes = LONG(std::min<int64_t>(got, INT32_MAX));
  if (samplesRead) *samplesRead = LONG(done);
  return AVIERR_OK;
}

}  // namespace orv::platform
