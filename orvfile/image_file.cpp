/*
 * Presents a picture file as the bytes of its decoded DIB. The first Open decodes the picture,
 * Read and Seek then work on the copy in memory, and the last Close frees it. The size and time
 * stay cached after that, so GetSizeAndTime can answer for a closed file without decoding again.
 */
#include "orvfile/image_file.h"

#include <cstring>

#include "orvfile/file_exception.h"
#include "platform/crt/stat.h"

namespace {
constexpr const char* kSourceName = "orvfile\\KZImageFile";
}  // namespace

KZImageFile::KZImageFile(const KZString& p) : KZFile(p) {}

KZImageFile::~KZImageFile() = default;

bool KZImageFile::QueryTime(int32_t& time) {
  struct _stat st;
  if (_stat(path.CStrOrEmpty(), &st) != 0) return false;
  // The clamp keeps the time within 0 to INT32_MAX, so a real time can't be mistaken for the -1
  // that marks an unknown one.
  time = st.st_mtime > INT32_MAX ? INT32_MAX : st.st_mtime < 0 ? 0 : int32_t(st.st_mtime);
  return true;
}

bool KZImageFile::CurrentTime(int32_t& time) {
  if (modified != -1) {
    time = modified;
    return true;
  }
  return QueryTime(time);
}

int32_t KZImageFile::Open(int32_t) {
  if (openCount > 0) {
    ++openCount;
    return 1;
  }
  int32_t time;
  if (!QueryTime(time)) return 0;
  // The first time seen is kept across reopens, though each reopen decodes the picture anew.
  if (modified == -1) modified = time;
  auto loader = std::make_unique<KZBitmapLoader>();
  if (!loader->LoadBitmapFile(path.CStrOrEmpty()) || loader->GetStatus() != KZBITMAP_LOADED) return 0;
  // The packed block's own size: for a bit-field picture it counts the three
  // masks after the header too.
  size = int32_t(loader->GetDibBytes());
  // The image, position and count change only after a successful decode, so a failed open leaves
  // the object closed.
  image = std::move(loader);
  position = 0;
  ++openCount;
  return 1;
}

void KZImageFile::Close() {
  if (openCount > 0) --openCount;
  if (openCount == 0) image.reset();
}

int32_t KZImageFile::Read(void* buffer, uint32_t n, uint32_t& got) {
  if (!image) throw ORVFileAssertException(kSourceName, 128);
  got = 0;
  // The end answers 0, not success with no bytes. With size 100 and position 90, a read of 20
  // delivers 10 and answers 1; the next answers 0.
  if (position >= size) return 0;
  uint32_t left = uint32_t(size - position);
  got = n < left ? n : left;
  std::memcpy(buffer, reinterpret_cast<const uint8_t*>(image->GetDib()) + position, got);
  position += int32_t(got);
  return 1;
}

int32_t KZImageFile::Write(const void*, uint32_t, uint32_t& written) {
  written = 0;
  throw ORVFileAssertException(kSourceName, 144);
}

int32_t KZImageFile::Seek(int32_t offset, int32_t mode) {
  int64_t target;
  switch (mode) {
    case KZFILE_SEEK_SET: target = offset; break;
    case KZFILE_SEEK_CUR: target = int64_t(position) + offset; break;
    case KZFILE_SEEK_END: throw ORVFileAssertException(kSourceName, 163);
    default: return 0;
  }
  // The position just past the last byte is refused too: with size 100, 99 is the highest target
  // accepted. A refused seek leaves the position unchanged.
  if (target < 0 || target >= size) return 0;
  position = int32_t(target);
  return 1;
}

int32_t KZImageFile::GetSizeAndTime(int32_t& outSize, int32_t& outModified) {
  if (modified == -1 && !QueryTime(modified)) {
    modified = -1;
    return 0;
  }
  if (size == -1) {
    // Only a decode tells the packed size; a file that does not decode has
    // none to report.
    if (!Open(0)) return 0;
    Close();
  }
  outSize = size;
  outModified = modified;
  return 1;
}

int32_t KZImageFile::Exists() {
  int32_t time;
  return QueryTime(time);
}

int32_t KZImageFile::Tell() { return position; }

int32_t KZImageFile::IsSameFile(KZFile& other) {
  auto* that = dynamic_cast<KZImageFile*>(&other);
  if (!that || !(path == that->path)) return 0;
  int32_t now;
  // The file must be reachable now, even when both times are cached; the value read here is not
  // compared.
  if (!QueryTime(now)) return 0;
  int32_t mine, theirs;
  if (!CurrentTime(mine) || !that->CurrentTime(theirs)) return 0;
  return mine == theirs;
}
