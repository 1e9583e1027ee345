// What the MCI video devices show: the frames of one file as packed DIBs,
// at a rate of rate / scale frames a second.
#pragma once

#include <memory>

#include "platform/mm/mci.h"
#include "platform/gdi/gdi.h"

namespace orv::platform {

class VideoFrameSource {
 public:
  virtual ~VideoFrameSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The frames of a play from start to end; positions run 0..Frames().
  virtual DWORD Frames() const = 0;
  virtual DWORD Rate() const = 0;
  virtual DWORD Scale() const = 0;
  // The packed DIB shown at position `index` (0..Frames()), valid until
  // the next call; null when it cannot be decoded.
  virtual const BITMAPINFO* Frame(DWORD index) = 0;
};

// The video stream of an AVI file (through AVIFile). 0 or an MCIERR_ code.
MCIERROR OpenAviFrames(const char* element, std::unique_ptr<VideoFrameSource>* source);
// An FLI or FLC animation; position Frames() is its ring frame, which
// leads back to the first picture.
MCIERROR OpenFlicFrames(const char* element, std::unique_ptr<VideoFrameSource>* source);

}  // namespace orv::platform
