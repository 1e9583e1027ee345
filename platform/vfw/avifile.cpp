/*
 * Serves the AVIFile calls for reading, with file, stream and frame handles in three tables under
 * one lock. AVIFileOpen reads and checks the headers before a handle exists, AVIFileGetStream
 * hands out counted streams of that file, and samples or decoded frames are then fetched through
 * those. The entries share the file's data, so a stream or frame handle goes on working after the
 * file handle is released. The lock is held while samples are read and frames decoded, so such
 * calls run one after another.
 */
#include "platform/vfw/avifile.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/handle_table.h"
#include "platform/mm/wave_format.h"
#include "platform/shell/file_io.h"
#include "platform/shell/paths.h"
#include "platform/vfw/avi_demuxer.h"
#include "platform/vfw/avi_frame_decoder.h"
#include "platform/vfw/avi_headers.h"
#include "platform/vfw/avi_sample_reader.h"

namespace orv::platform {
namespace {

// Filled in by AVIFileOpen and only read from then on. The descriptor closes when the last entry
// or decoder sharing it goes.
struct AviFileData {
  std::shared_ptr<const AviFileDescriptor> file;
  AviHeaders headers;
};

// The stream map holds handles without counting them: releasing a stream takes it out of the map,
// and releasing the file does not release its streams.
struct AviFileEntry {
  std::shared_ptr<const AviFileData> data;
  ULONG references = 1;
  std::map<int, PAVISTREAM> streams;  // handed out, by stream number
};

// `owner` is a handle, not a pointer to the entry. It serves only to find the file's map again on
// release, and is null once the file has gone.
struct AviStreamEntry {
  std::shared_ptr<const AviFileData> data;
  int index = 0;
  PAVIFILE owner = nullptr;
  ULONG references = 1;
  std::unique_ptr<AviSampleReader> reader;  // made on the first read

  const AviStreamHeaders& Headers() const { return data->headers.streams[size_t(index)]; }
};

// Has a demuxer and decoder of its own, so it disturbs no reads on the stream and does not need
// the stream handle to stay open.
struct AviGetFrameEntry {
  std::shared_ptr<const AviFileData> data;  // keeps the descriptor open
  AviFrameDecoder decoder;
};

// One lock for the layer: the tables and each file's demuxers.
struct AviTables {
  std::mutex lock;
  HandleTable<AviFileEntry, PAVIFILE> files;
  HandleTable<AviStreamEntry, PAVISTREAM> streams;
  HandleTable<AviGetFrameEntry, PGETFRAME> frames;
};

AviTables& Tables() {
  // Never deleted, so calls made while the program shuts down still find the tables.
  static AviTables* tables = new AviTables;
  return *tables;
}

// The caller must know that four bytes exist at `at`.
DWORD Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (DWORD(b[at + 3]) << 24);
}

// The file's headers checked against what libavformat makes of it: the
// same streams of the same kinds, and frames within the caps.
HRESULT CheckStreams(const std::shared_ptr<const AviFileDescriptor>& file, const AviHeaders& headers) {
  // Tested before the open below, which asks for stream 0 and so needs one to exist.
  if (headers.streams.empty()) return AVIERR_BADFORMAT;
  AviDemuxer demuxer;
  if (!demuxer.Open(file, 0) || demuxer.StreamCount() != headers.streams.size()) return AVIERR_BADFORMAT;
  for (unsigned i = 0; i < demuxer.StreamCount(); ++i) {
    const AviStreamHeaders& s = headers.streams[i];
    AVMediaType type = demuxer.StreamType(i);
    // Kinds other than video and sound are let through without a check of their type.
    if (s.info.fccType == streamtypeVIDEO) {
      if (type != AVMEDIA_TYPE_VIDEO || s.format.size() < sizeof(BITMAPINFOHEADER)) return AVIERR_BADFORMAT;
      // Width and height as BITMAPINFOHEADER places them. The height is signed, negative for
      // top-down pictures, and is widened so that even the lowest LONG can be negated.
      int64_t width = LONG(Le32(s.format, 4)), height = LONG(Le32(s.format, 8));
      height = height < 0 ? -height : height;
      if (width <= 0 || height <= 0 || width > kMaxAviFrameSide || height > kMaxAviFrameSide ||
          width * height > kMaxAviFramePixels)
        return AVIERR_BADFORMAT;
    } else if (s.info.fccType == streamtypeAUDIO && type != AVMEDIA_TYPE_AUDIO) {
      return AVIERR_BADFORMAT;
    }
  }
  return AVIERR_OK;
}

const AviStreamHeaders* FirstOfType(const AviHeaders& headers, DWORD type) {
  for (const AviStreamHeaders& s : headers.streams)
    if (s.info.fccType == type) return &s;
  return nullptr;
}

AVIFILEINFO FileInfo(const AviFileData& data) {
  const AviHeaders& h = data.headers;
  AVIFILEINFO info{};
  info.dwMaxBytesPerSec = h.main.maxBytesPerSec;
  // Only the flags named here reach the caller; other bits in the file are dropped.
  info.dwFlags = h.main.flags & (AVIFILEINFO_HASINDEX | AVIFILEINFO_MUSTUSEINDEX | AVIFILEINFO_ISINTERLEAVED |
                                 AVIFILEINFO_WASCAPTUREFILE | AVIFILEINFO_COPYRIGHTED);
  info.dwCaps = AVIFILECAPS_CANREAD;
  // Counts the stream lists that were read, not the number the main header gives.
  info.dwStreams = DWORD(h.streams.size());
  info.dwSuggestedBufferSize = h.main.suggestedBufferSize;
  info.dwWidth = h.main.width;
  info.dwHeight = h.main.height;
  // The file's time is the video's: its rate, scale and frames.
  if (const AviStreamHeaders* video = FirstOfType(h, streamtypeVIDEO)) {
    info.dwScale = video->info.dwScale;
    info.dwRate = video->info.dwRate;
    info.dwLength = video->info.dwLength;
  } else {
    // Without video the length is counted in frames of the main header's duration, and the longest
    // stream decides. A sound track of 80000 samples at 8000 a second lasts 10 seconds, which at
    // 40000 microseconds a frame makes 250. A frame duration of 0 skips the division and leaves
    // the length 0.
    info.dwScale = h.main.microSecPerFrame;
    info.dwRate = 1000000;
    long double longest = 0;
    for (const AviStreamHeaders& s : h.streams)
      if (s.info.dwRate && info.dwScale)
        longest = std::max(longest, (long double)s.info.dwLength * s.info.dwScale / s.info.dwRate * info.dwRate /
                                        info.dwScale);
    // Rounds to the nearest frame, and caps the result, since converting a larger value to DWORD
    // would be undefined.
    info.dwLength = DWORD(std::min<long double>(longest + 0.5L, 0xFFFFFFFFu));
  }
  std::strcpy(info.szFileType, "AVI");
  return info;
}

// A sound track's format as a WAVEFORMATEX: the 16-byte PCM form gets
// its cbSize, and a cbSize past the chunk is cut to it.
std::vector<uint8_t> StreamFormat(const AviStreamHeaders& s) {
  // Works on a copy, as the stored headers are shared and must stay as the file has them.
  std::vector<uint8_t> format = s.format;
  if (s.info.fccType == streamtypeAUDIO && format.size() >= 14) {
    if (format.size() < sizeof(WAVEFORMATEX)) format.resize(sizeof(WAVEFORMATEX), 0);
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(format.data());
    // A cbSize of 50 with only 32 bytes behind the structure becomes 32, so a caller who trusts it
    // stays within the format returned.
    wave->cbSize = WORD(std::min<size_t>(wave->cbSize, format.size() - sizeof(WAVEFORMATEX)));
  }
  return format;
}

}  // namespace
}  // namespace orv::platform

using namespace orv::platform;

// Nothing to set up: files are opened through the demuxer when asked for.
void AVIFileInit() {}
// Releases nothing: handles still open stay valid until their own release.
void AVIFileExit() {}

HRESULT AVIFileOpen(PAVIFILE* ppfile, LPCSTR file, UINT mode, LPCLSID handler) {
  if (!ppfile) return AVIERR_BADPARAM;
  *ppfile = nullptr;
  if (!file) return AVIERR_BADPARAM;
  // Any mode that would write is refused before the file is touched.
  if (mode & (OF_WRITE | OF_READWRITE | OF_CREATE)) return AVIERR_READONLY;
  // There is only the reader built in here, so a caller's choice of handler cannot be honoured.
  if (handler) return AVIERR_UNSUPPORTED;
  std::string path;
  if (!MapPath(file, &path)) return AVIERR_FILEOPEN;
  int fd = OpenRegularFile(path, O_RDONLY, 0);
  if (fd < 0) return AVIERR_FILEOPEN;
  auto data = std::make_shared<AviFileData>();
  // From here on the descriptor has an owner, so each early return below closes it.
  data->file = std::make_shared<AviFileDescriptor>(fd);
  std::string reason;
  // The reason is not passed on; whatever was wrong with the headers, the caller sees a bad
  // format.
  if (!ReadAviHeaders(fd, &data->headers, &reason)) return AVIERR_BADFORMAT;
  if (HRESULT checked = CheckStreams(data->file, data->headers); checked != AVIERR_OK) return checked;
  auto entry = std::make_unique<AviFileEntry>();
  entry->data = std::move(data);
  AviTables& t = Tables();
  // Taken only now, so that a slow open does not hold up calls on other handles.
  std::lock_guard<std::mutex> hold(t.lock);
  *ppfile = t.files.Add(std::move(entry));
  return AVIERR_OK;
}

ULONG AVIFileAddRef(PAVIFILE pfile) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviFileEntry* f = t.files.Get(pfile);
  // The new count, or 0 for a handle not in the table.
  return f ? ++f->references : 0;
}

ULONG AVIFileRelease(PAVIFILE pfile) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviFileEntry* f = t.files.Get(pfile);
  if (!f) return 0;
  if (--f->references > 0) return f->references;
  // Streams still held outlive the file. Their link back is cut first, so that their own release
  // does not go looking for a file that has been removed.
  for (auto& [index, stream] : f->streams)
    if (AviStreamEntry* s = t.streams.Get(stream)) s->owner = nullptr;
  t.files.Remove(pfile);
  return 0;
}

HRESULT AVIFileInfo(PAVIFILE pfile, LPAVIFILEINFO info, LONG size) {
  if (!info || size < 0) return AVIERR_BADPARAM;
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviFileEntry* f = t.files.Get(pfile);
  if (!f) return AVIERR_BADHANDLE;
  AVIFILEINFO whole = FileInfo(*f->data);
  // A caller with a smaller structure gets the leading part, and one with a larger buffer keeps
  // its remaining bytes unchanged.
  std::memcpy(info, &whole, std::min<size_t>(size_t(size), sizeof whole));
  return AVIERR_OK;
}

HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD type, LONG index) {
  if (!ppavi) return AVIERR_BADPARAM;
  *ppavi = nullptr;
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviFileEntry* f = t.files.Get(pfile);
  if (!f) return AVIERR_BADHANDLE;
  // A negative index would match no stream in the loop, so it gets the same answer as one past the
  // end.
  if (index < 0) return AVIERR_NODATA;
  const std::vector<AviStreamHeaders>& streams = f->data->headers.streams;
  LONG seen = 0;
  for (size_t i = 0; i < streams.size(); ++i) {
    // Type 0 matches all streams, and the index counts only those that match: with video, sound,
    // sound, index 1 of sound is stream 2.
    if (type != 0 && streams[i].info.fccType != type) continue;
    if (seen++ != index) continue;
    auto known = f->streams.find(int(i));
    if (known != f->streams.end()) {
      // Asking again for a stream still open returns the same handle with one more reference, so
      // both users share its reader.
      if (AviStreamEntry* s = t.streams.Get(known->second)) {
        ++s->references;
        *ppavi = known->second;
        return AVIERR_OK;
      }
    }
    auto entry = std::make_unique<AviStreamEntry>();
    // The stream takes a share of the data, not a reference on the file handle, so
    // AVIFileRelease's count does not include it.
    entry->data = f->data;
    entry->index = int(i);
    entry->owner = pfile;
    *ppavi = f->streams[int(i)] = t.streams.Add(std::move(entry));
    return AVIERR_OK;
  }
  return AVIERR_NODATA;
}

ULONG AVIStreamAddRef(PAVISTREAM pavi) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  return s ? ++s->references : 0;
}

ULONG AVIStreamRelease(PAVISTREAM pavi) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  if (!s) return 0;
  if (--s->references > 0) return s->references;
  // Has to come before the removal, which ends the entry that holds the index. A later request for
  // this stream then gets a new handle.
  if (AviFileEntry* f = t.files.Get(s->owner)) f->streams.erase(s->index);
  t.streams.Remove(pavi);
  return 0;
}

HRESULT AVIStreamInfo(PAVISTREAM pavi, LPAVISTREAMINFO info, LONG size) {
  if (!info || size < 0) return AVIERR_BADPARAM;
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  if (!s) return AVIERR_BADHANDLE;
  AVISTREAMINFO whole = s->Headers().info;
  // Says what this layer can do; set in the copy only.
  whole.dwCaps = AVIFILECAPS_CANREAD;
  std::memcpy(info, &whole, std::min<size_t>(size_t(size), sizeof whole));
  return AVIERR_OK;
}

HRESULT AVIStreamReadFormat(PAVISTREAM pavi, LONG pos, LPVOID format, LONG* size) {
  if (!size || *size < 0) return AVIERR_BADPARAM;
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  if (!s) return AVIERR_BADHANDLE;
  if (pos < 0) return AVIERR_BADPARAM;
  const AviStreamHeaders& h = s->Headers();
  // Less than the fixed part of a wave format cannot be completed by StreamFormat, so it is
  // refused here.
  if (h.info.fccType == streamtypeAUDIO && h.format.size() < 14) return AVIERR_BADFORMAT;
  std::vector<uint8_t> whole = StreamFormat(h);
  LONG wholeSize = LONG(whole.size());
  if (!format) {
    *size = wholeSize;
    return AVIERR_OK;
  }
  // A buffer that is too small is filled as far as it goes, and the caller gets the full size
  // along with the error.
  std::memcpy(format, whole.data(), size_t(std::min(*size, wholeSize)));
  // Compared before *size is overwritten with the full size.
  bool fits = *size >= wholeSize;
  *size = wholeSize;
  return fits ? AVIERR_OK : AVIERR_BUFFERTOOSMALL;
}

HRESULT AVIStreamRead(PAVISTREAM pavi, LONG start, LONG samples, LPVOID buffer, LONG bufferBytes, LONG* bytes,
                      LONG* samplesRead) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  if (!s) return AVIERR_BADHANDLE;
  // The demuxer for samples is opened only when someone reads. It is stored after a successful
  // open, so a failed one is tried again on the next call.
  if (!s->reader) {
    auto reader = std::make_unique<AviSampleReader>();
    if (!reader->Open(s->data->file, s->index, s->Headers().info)) return AVIERR_FILEREAD;
    s->reader = std::move(reader);
  }
  return s->reader->Read(start, samples, static_cast<uint8_t*>(buffer), bufferBytes, bytes, samplesRead);
}

LONG AVIStreamStart(PAVISTREAM pavi) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  // Unknown handles give -1, which tells them apart from a stream starting at 0.
  return s ? LONG(s->Headers().info.dwStart) : -1;
}

LONG AVIStreamLength(PAVISTREAM pavi) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  return s ? LONG(s->Headers().info.dwLength) : -1;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER wanted) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviStreamEntry* s = t.streams.Get(pavi);
  // Only pictures can be decoded; an unknown handle and a stream of another kind both give null.
  if (!s || s->Headers().info.fccType != streamtypeVIDEO) return nullptr;
  auto entry = std::make_unique<AviGetFrameEntry>();
  entry->data = s->data;
  // This already decodes the first frame, so a missing codec or an output format that cannot be
  // made shows up here and no handle is created.
  if (!entry->decoder.Open(s->data->file, s->index, s->Headers(), wanted)) return nullptr;
  return t.frames.Add(std::move(entry));
}

LPVOID AVIStreamGetFrame(PGETFRAME pg, LONG pos) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  AviGetFrameEntry* g = t.frames.Get(pg);
  // The pointer leads into the decoder's own buffer: a call for another position may overwrite the
  // picture, and closing the handle frees it.
  return g ? g->decoder.GetFrame(pos) : nullptr;
}

HRESULT AVIStreamGetFrameClose(PGETFRAME pg) {
  AviTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  // Removing the entry ends the decoder and its demuxer; the stream handle it was opened from is
  // not affected.
  return t.frames.Remove(pg) ? AVIERR_OK : AVIERR_BADHANDLE;
}
