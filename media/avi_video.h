// KZAVI: an AVI file read through the platform's AVI file library. Frames
// are decompressed by the platform's get-frame object and shown through an
// ORVDib wrapper over its packed DIB; the sound track is read as PCM
// through KZAVIAudio (and played by the wave channel through an
// ORVVideoWaveSource).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/avi_audio.h"
#include "media/video_stream.h"
#include "platform/mm/wave_out.h"
#include "platform/vfw/avifile.h"

class KZAVI : public KZVideoStream {
 public:
  KZAVI();
  ~KZAVI() override;
  KZAVI(const KZAVI&) = delete;
  KZAVI& operator=(const KZAVI&) = delete;

  // `path` is a Windows path to the file. `screenBitsPerPixel` is the
  // surface's depth; frames come as 8 bits for 8-bit files, else 24.
  // FALSE, with the stream closed, when the file is unusable.
  BOOL Open(const char* path, int32_t screenBitsPerPixel);

  void Close() override;
  BOOL HasVideo() override { return hasVideo; }
  BOOL HasAudio() override { return hasSound; }
  // Frames: the file's length; microseconds per frame from the file's rate
  // and scale, never 0.
  void GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) override;
  // The video stream's own format, read afresh; null when closed or
  // without video.
  const BITMAPINFOHEADER* GetFormat() override;
  // frameTime comes back -1: AVI frames keep the file's rate.
  BOOL DecodeFrame(int32_t n, int32_t& frameTime) override;
  ORVDib* GetFrameImage() override { return frameImage.get(); }

  // `bytes` of the PCM sound track from byte `offset` (in the output
  // format's block alignment) into `buffer`; `bytes` comes back as what was
  // read. FALSE without a sound track.
  BOOL ReadAudio(uint32_t offset, uint8_t* buffer, uint32_t& bytes);

  // The PCM form in which ReadAudio delivers the sound track; null without
  // one.
  const WAVEFORMATEX* GetAudioOutputFormat() const;
  // The sound track as the file stores it; null without one.
  const WAVEFORMATEX* GetSoundFormat() const;
  // The sound track's stream header (its initial-frames count); null
  // without one.
  const AVISTREAMINFO* GetSoundStreamInfo() const { return hasSound ? &soundInfo : nullptr; }
  // Bytes of PCM sound the track holds (its length in samples times the
  // output format's block alignment); 0 without one.
  uint32_t GetSoundBytes() const { return soundBytes; }
  // Sound samples per video frame: the sound reader's buffer hint.
  int32_t GetSamplesPerFrame() const { return samplesPerFrame; }

  // When the file gives no usable rate, frames last this long.
  static constexpr int32_t kDefaultMicrosecondsPerFrame = 66667;

 private:
  // The decompressor wanted for a video format: 8 bits with 256 colours
  // for an 8-bit file, else 24 bits without a colour table.
  PGETFRAME OpenDecompressor();
  bool OpenSound();

  std::unique_ptr<ORVDib> frameImage;  // over the decompressor's frame
  std::vector<uint8_t> formatBuffer;   // the video format, read afresh
  std::unique_ptr<KZAVIAudio> soundReader;
  PAVIFILE file = nullptr;
  PAVISTREAM videoStream = nullptr;
  PAVISTREAM soundStream = nullptr;
  AVISTREAMINFO videoInfo{};
  AVISTREAMINFO soundInfo{};
  std::vector<uint8_t> soundFormat;  // WAVEFORMATEX as the file holds it
  PGETFRAME decompressor = nullptr;
  AVIFILEINFO fileInfo{};
  BOOL hasVideo = FALSE;
  BOOL hasSound = FALSE;
  int32_t samplesPerFrame = 0;
  uint32_t soundBytes = 0;
};
