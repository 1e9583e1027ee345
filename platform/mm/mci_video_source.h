// What the MCI video devices show: the frames of one file as packed DIBs.
#pragma once

#include <memory>

#include "platform/mm/mci.h"
#include "platform/gdi/gdi.h"
#include "platform/vfw/avifile.h"

namespace orv::platform {

// Its picture size and the play's frames: positions run 0..frames, at
// rate / scale frames a second.
struct VideoFormat {
  int width = 0, height = 0;
  DWORD frames = 0;
  DWORD rate = 0, scale = 0;
};

class VideoFrameSource {
 public:
  virtual ~VideoFrameSource() = default;
  const VideoFormat& Format() const { return format_; }
  // The packed DIB shown at position `index` (0..frames), valid until the
  // next call; null when it cannot be decoded.
  virtual const BITMAPINFO* Frame(DWORD index) = 0;
  // The AVI file the frames come from, whose sound track may play beside
  // them; null for other sources.
  virtual PAVIFILE AviFile() const { return nullptr; }

 protected:
  VideoFormat format_;
};

// The video stream of an AVI file (through AVIFile). 0 or an MCIERR_ code.
MCIERROR OpenAviFrames(const char* element, std::unique_ptr<VideoFrameSource>* source);
// An FLI or FLC animation; position Frames() is its ring frame, which
// leads back to the first picture.
MCIERROR OpenFlicFrames(const char* element, std::unique_ptr<VideoFrameSource>* source);

}  // namespace orv::platform
