#include "orvfile/compiled_file.h"

#include <cstring>
#include <vector>

#include "library/auto_ptr.h"
#include "library/byte_reader.h"
#include "orvfile/file.h"
#include "orvfile/file_exception.h"
#include "orvfile/file_stream.h"
#include "orvfile/memory_file_stream.h"
#include "orvfile/object_code.h"

namespace {

constexpr uint32_t kDataBit = 0x80000000u;
constexpr uint32_t kNoIdBit = 0x40000000u;
constexpr uint32_t kLengthMask = 0x3FFFFFFFu;
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
// Bytes a 32-bit stream position can reach.
constexpr uint64_t kAddressable = uint64_t(1) << 32;

// Reads until n bytes arrived or the stream delivers nothing more.
bool ReadFull(KZFileStream& s, void* buffer, uint32_t n) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < n) {
    uint32_t got = 0;
    if (!s.Read(p + done, n - done, got) || got == 0) return false;
    done += got;
  }
  return true;
}

bool ReadWord(KZFileStream& s, uint32_t& v) {
  uint8_t b[4];
  if (!ReadFull(s, b, 4)) return false;
  v = KZByteReader(b, 4).U32();
  return true;
}

KZFileStream* CloneOf(KZFileStream& s) {
  KZFileStream* out = nullptr;
  if (!s.Clone(out) || !out) throw ORVFileErrorException();
  return out;
}

void Skip(KZFileStream& s, uint64_t n) {
  // Lengths are below 2^30, so the relative move fits the seek's offset.
  if (!s.Seek(static_cast<int32_t>(n), 1)) throw ORVFileErrorException();
}

// The stream a new folder reads from: windowed when asked and the parent is
// not windowed already, else a (window-sharing) clone.
KZFileStream* StreamFor(KZFileStream& at, uint32_t length, int32_t inMemory) {
  if (inMemory && !dynamic_cast<KZMemoryFileStream*>(&at)) return new KZMemoryFileStream(at, length);
  return CloneOf(at);
}

// Closes the innermost folder open from `open` down: a folder below it
// closes there, else `open` itself goes; 0 when none was open.
int32_t CloseInnermost(KZFileFolderRead*& open) {
  if (!open) return 0;
  if (open->CloseFolder()) return 1;
  delete open;
  open = nullptr;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- ORVFile

namespace {

// A folder search keyed by an object code's leading bytes; the found
// folder's code comes back in out.
int32_t FindByCode(ORVFile& file, int32_t (ORVFile::*find)(void*, uint32_t), ORVObjectCode& out, uint32_t idLength) {
  uint8_t bytes[8];
  out.Store(bytes);
  if (idLength > 8) idLength = 8;
  int32_t found = (file.*find)(bytes, idLength);
  if (found) out.Load(bytes);
  return found;
}

}  // namespace

int32_t ORVFile::FindFirstObjectCode(ORVObjectCode& out, uint32_t idLength) {
  return FindByCode(*this, &ORVFile::FindFirstFolder, out, idLength);
}

int32_t ORVFile::FindNextObjectCode(ORVObjectCode& out, uint32_t idLength) {
  return FindByCode(*this, &ORVFile::FindNextFolder, out, idLength);
}

void ORVFile::AddSkipped() {
  if (auto* compiled = dynamic_cast<ORVCompiledFile*>(this)) ++compiled->skipped;
}

int32_t ORVFile::GetSkipped() {
  auto* compiled = dynamic_cast<ORVCompiledFile*>(this);
  return compiled ? compiled->skipped : 0;
}

// ------------------------------------------------------- KZFileFolderRead

KZFileFolderRead::KZFileFolderRead(KZFileStream* s, uint32_t len)
    : child(nullptr),
      stream(s),
      scanStream(nullptr),
      length(len),
      scanPos(0),
      dataPos(0),
      dataSize(0),
      dataStream(nullptr),
      findStream(nullptr),
      findPos(0) {
  KZAutoPtr<KZFileStream> own(s);
  scanStream = CloneOf(*s);
  own.Release();
}

KZFileFolderRead::~KZFileFolderRead() {
  // Children first: their streams may read through this folder's window.
  delete child;
  delete findStream;
  delete dataStream;
  delete scanStream;
  delete stream;
}

KZFileFolderRead* KZFileFolderRead::Innermost() {
  KZFileFolderRead* f = this;
  while (f->child) f = f->child;
  return f;
}

void KZFileFolderRead::SetPlaces(KZFolderPlaces* p, uint64_t at) {
  places = p;
  start = at;
}

int32_t KZFileFolderRead::Depth() const {
  int32_t n = 0;
  for (const KZFileFolderRead* f = this; f; f = f->child) ++n;
  return n;
}

void KZFileFolderRead::ReleaseDataStream() {
  delete dataStream;
  dataStream = nullptr;
}

void KZFileFolderRead::Write(const void*, uint32_t) {}

void KZFileFolderRead::IndexData(int32_t) {
  ReleaseDataStream();
  KZFolderPlaces::Data* known = places ? &places->DataOf(start) : nullptr;
  if (known && known->known) {
    if (known->present) {
      dataStream = CloneOf(*stream);
      Skip(*dataStream, known->contentStart);
      dataSize = known->size;
    }
    dataPos = 0;
    return;
  }
  dataStream = CloneOf(*stream);
  uint64_t pos = 0;
  bool found = false;
  uint32_t size = 0;
  while (pos < length) {
    uint32_t h;
    if (pos + 4 > length || !ReadWord(*dataStream, h)) break;
    pos += 4;
    uint64_t p = h & kLengthMask;
    // A damaged length must not cost more than this one record: data that
    // runs past its folder is cut at the folder's end, and an entry before
    // it that does so leaves the folder without a record. Either way the
    // record's reader decides (a short record is dropped) and reading goes on.
    const uint64_t room = length - pos;
    if (h & kDataBit) {
      found = true;
      size = static_cast<uint32_t>(p < room ? p : room);
      break;
    }
    if (p > room) break;
    Skip(*dataStream, p);
    pos += p;
  }
  if (found) {
    dataSize = size;
  } else {
    ReleaseDataStream();
  }
  dataPos = 0;
  if (known) *known = KZFolderPlaces::Data{true, found, static_cast<uint32_t>(found ? pos : 0), size};
}

void KZFileFolderRead::Read(void* buffer, uint32_t n, uint32_t& got) {
  if (child) return child->Read(buffer, n, got);
  if (dataSize == 0 || !dataStream) throw ORVFileIncompleteReadException();
  got = 0;
  uint32_t left = dataSize - dataPos;
  if (n > left) n = left;
  if (n == 0) return;
  if (!dataStream->Read(buffer, n, got)) throw ORVFileErrorException();
  if (got > n) got = n;
  dataPos += got;
}

int32_t KZFileFolderRead::SeekData(int32_t offset, int32_t mode) {
  if (child) return child->SeekData(offset, mode);
  if (dataSize == 0 || !dataStream) throw ORVFileCorruptFileException();
  int64_t target;
  switch (mode) {
    case 0: target = static_cast<uint32_t>(offset); break;
    case 1: target = int64_t(dataPos) + offset; break;
    case 2: target = int64_t(dataSize) + offset; break;
    default: return 1;
  }
  if (target < 0 || target > int64_t(dataSize)) return 0;
  if (!dataStream->Seek(static_cast<int32_t>(target - int64_t(dataPos)), 1)) throw ORVFileErrorException();
  dataPos = static_cast<uint32_t>(target);
  return 1;
}

void KZFileFolderRead::GetDataSize(uint32_t& size) {
  if (child) return child->GetDataSize(size);
  size = dataStream ? dataSize : 0;
}

int32_t KZFileFolderRead::FindFirstFolder(void* idOut, uint32_t idLength) {
  if (child) return child->FindFirstFolder(idOut, idLength);
  delete findStream;
  findStream = nullptr;
  findStream = CloneOf(*stream);
  findPos = 0;
  return FindNextFolder(idOut, idLength);
}

int32_t KZFileFolderRead::FindNextFolder(void* idOut, uint32_t idLength) {
  if (child) return child->FindNextFolder(idOut, idLength);
  if (!findStream) return 0;
  while (findPos < length) {
    uint32_t h;
    if (uint64_t(findPos) + 4 > length || !ReadWord(*findStream, h)) return 0;
    findPos += 4;
    uint64_t p = h & kLengthMask;
    if (uint64_t(findPos) + p > length) return 0;
    if (h & (kDataBit | kNoIdBit)) {
      Skip(*findStream, p);
      findPos += static_cast<uint32_t>(p);
      continue;
    }
    // A sub-folder shorter than its id ends the list.
    if (p < idLength) return 0;
    if (!ReadFull(*findStream, idOut, idLength)) return 0;
    Skip(*findStream, p - idLength);
    findPos += static_cast<uint32_t>(p);
    return 1;
  }
  return 0;
}

void KZFileFolderRead::OpenFolder(const void* id, uint32_t idLength, int32_t create, int32_t inMemory,
                                  int32_t indexData) {
  if (child) return child->OpenFolder(id, idLength, create, inMemory, indexData);
  KZAutoPtr<KZFileStream> made;
  uint32_t madeLength = 0;
  uint32_t madeStart = 0;
  bool matched = false;
  std::vector<uint8_t> idBuf;
  // A look-up by id goes straight to a sub-folder an earlier scan passed,
  // or past all it passed; what this scan passes is learnt in turn.
  KZFolderPlaces::Children* known = places && idLength > 0 ? &places->ChildrenOf(start, idLength) : nullptr;
  if (known && scanPos <= known->scannedTo) {
    auto it = known->byId.find(std::string(static_cast<const char*>(id), idLength));
    if (it != known->byId.end() && it->second.entryStart >= scanPos) {
      const KZFolderPlaces::Child place = it->second;
      Skip(*scanStream, place.contentStart - scanPos);
      scanPos = place.contentStart;
      made.Reset(StreamFor(*scanStream, place.length, inMemory));
      Skip(*scanStream, place.length);
      scanPos += place.length;
      madeLength = place.length;
      madeStart = place.contentStart;
      matched = true;
    } else if (it == known->byId.end()) {
      Skip(*scanStream, known->scannedTo - scanPos);
      scanPos = known->scannedTo;
    }
  }
  while (!matched && scanPos < length) {
    const uint32_t entryStart = scanPos;
    const bool learning = known && entryStart == known->scannedTo;
    uint32_t h;
    if (uint64_t(scanPos) + 4 > length || !ReadWord(*scanStream, h)) {
      scanPos = length;
      break;
    }
    scanPos += 4;
    uint64_t p = h & kLengthMask;
    bool match = false;
    bool named = false;
    if (h & kDataBit) {
    } else if (idLength == 0) {
      match = true;
    } else if (h & kNoIdBit) {
    } else {
      // A sub-folder shorter than its id, or an id past the folder's end,
      // ends the scan.
      if (p < idLength || uint64_t(scanPos) + idLength > length) {
        scanPos = length;
        break;
      }
      idBuf.resize(idLength);
      if (!ReadFull(*scanStream, idBuf.data(), idLength)) {
        scanPos = length;
        break;
      }
      scanPos += idLength;
      p -= idLength;
      match = std::memcmp(idBuf.data(), id, idLength) == 0;
      named = true;
    }
    // A child never reaches past its parent.
    uint64_t room = length - scanPos;
    bool overruns = p > room;
    const uint32_t contentStart = scanPos;
    if (match) {
      madeLength = static_cast<uint32_t>(overruns ? room : p);
      madeStart = contentStart;
      made.Reset(StreamFor(*scanStream, madeLength, inMemory));
      matched = true;
    }
    if (overruns) {
      scanPos = length;
      break;
    }
    Skip(*scanStream, p);
    scanPos += static_cast<uint32_t>(p);
    // Known up to here only when this entry is known too.
    if (learning && (!named || places->Remember(*known,
                                                std::string(reinterpret_cast<const char*>(idBuf.data()), idLength),
                                                KZFolderPlaces::Child{entryStart, contentStart,
                                                                      static_cast<uint32_t>(p)})))
      known->scannedTo = scanPos;
  }
  if (!matched) throw ORVFileFolderNotFoundException();
  KZAutoPtr<KZFileFolderRead> folder(new KZFileFolderRead(made.Release(), madeLength));
  folder->SetPlaces(places, start + madeStart);
  if (indexData) folder->IndexData(0);
  child = folder.Release();
}

int32_t KZFileFolderRead::CloseFolder() { return CloseInnermost(child); }

// -------------------------------------------------------- ORVCompiledFile

ORVCompiledFile::ORVCompiledFile(KZFile* f)
    : skipped(0),
      top(nullptr),
      writeMode(0),
      isOpen(0),
      ownsFile(1),
      file(f),
      stream(nullptr),
      version(0),
      slots(nullptr),
      slotCount(0),
      fileSize(0),
      closed(false) {}

ORVCompiledFile::~ORVCompiledFile() {
  try {
    Close();
  } catch (...) {
  }
  if (ownsFile) delete file;
  file = nullptr;
}

int32_t ORVCompiledFile::Open(int32_t create, int32_t write) {
  // This system only reads containers.
  if (create || write || isOpen || closed || !file) return 0;
  if (!file->Open(1)) return 0;
  isOpen = 1;
  writeMode = write;
  stream = new KZFileStream(file);
  // The real size, not one capped at 2 GiB: slot offsets reach 4 GiB.
  const int64_t size = file->GetFullSize();
  fileSize = size > 0 ? uint64_t(size) : 0;
  if (!ReadWord(*stream, version)) version = 0;
  uint32_t n;
  if (!ReadWord(*stream, n)) n = 0;
  if (n == 0) return 1;
  // A table longer than the file cannot be read; no allocation for it.
  if (8 + 4 * uint64_t(n) > fileSize) return 1;
  slots = new uint32_t[n];
  for (uint32_t i = 0; i < n; ++i) {
    if (!ReadWord(*stream, slots[i])) {
      delete[] slots;
      slots = nullptr;
      return 1;
    }
  }
  slotCount = n;
  return 1;
}

void ORVCompiledFile::Close() {
  if (!isOpen) return;
  delete top;
  top = nullptr;
  FreeWindows();
  places = KZFolderPlaces();
  delete stream;
  stream = nullptr;
  if (file) file->Close();
  if (ownsFile) delete file;
  file = nullptr;
  isOpen = 0;
  closed = true;
  delete[] slots;
  slots = nullptr;
  slotCount = 0;
}

void ORVCompiledFile::Write(const void* buffer, uint32_t n) {
  if (top) top->Write(buffer, n);
}

void ORVCompiledFile::ReadExact(void* buffer, uint32_t n) {
  uint32_t got = 0;
  Read(buffer, n, got);
  if (got < n) throw ORVFileIncompleteReadException();
}

void ORVCompiledFile::Read(void* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  if (top) top->Read(buffer, n, got);
}

void ORVCompiledFile::OpenFolder(const void* id, uint32_t idLength, int32_t create, int32_t inMemory,
                                 int32_t indexData) {
  if (create) throw ORVFileErrorException();
  if (top) return top->OpenFolder(id, idLength, create, inMemory, indexData);
  OpenTopFolder(id, idLength, inMemory, indexData);
}

void ORVCompiledFile::OpenTopFolder(const void* id, uint32_t idLength, int32_t inMemory, int32_t indexData) {
  top = MakeTopFolder(id, idLength, inMemory, indexData);
}

KZFileFolderRead* ORVCompiledFile::OpenDetachedFolder(const void* id, uint32_t idLength) {
  // Never windowed: the kept windows are only dropped while no folder is open.
  return MakeTopFolder(id, idLength, 0, 1);
}

KZFileFolderRead* ORVCompiledFile::MakeTopFolder(const void* id, uint32_t idLength, int32_t inMemory,
                                                 int32_t indexData) {
  if (!isOpen || idLength < 4 || !id) throw ORVFileFolderNotFoundException();
  const uint8_t* idBytes = static_cast<const uint8_t*>(id);
  uint32_t index = KZByteReader(idBytes, 4).U32();
  if (index >= slotCount || slots[index] == kEmptySlot) throw ORVFileFolderNotFoundException();
  uint64_t start = 8 + 4 * uint64_t(slotCount) + slots[index];
  if (start + 4 > fileSize) throw ORVFileFolderNotFoundException();
  // Stream positions are 32-bit: a folder must end within the first 4 GiB.
  if (start + 4 + idLength > kAddressable) throw ORVFileFolderNotFoundException();
  KZAutoPtr<KZFileStream> clone(CloneOf(*stream));
  if (!clone->Seek(static_cast<int32_t>(static_cast<uint32_t>(start)), 0)) throw ORVFileErrorException();
  uint32_t l;
  if (!ReadWord(*clone, l)) throw ORVFileFolderNotFoundException();
  if (idLength) {
    // A length shorter than the id cannot hold it.
    if (l < idLength || start + 4 + idLength > fileSize) throw ORVFileFolderNotFoundException();
    std::vector<uint8_t> stored(idLength);
    if (!ReadFull(*clone, stored.data(), idLength) || std::memcmp(stored.data(), id, idLength) != 0)
      throw ORVFileFolderNotFoundException();
    l -= idLength;
  }
  // A folder that does not lie wholly in the file (one cut short) is absent.
  uint64_t contentStart = start + 4 + idLength;
  if (uint64_t(l) > fileSize - contentStart || contentStart + l > kAddressable) throw ORVFileFolderNotFoundException();
  KZFileStream* folderStream = inMemory ? WindowOver(*clone, contentStart, l) : clone.Release();
  KZAutoPtr<KZFileFolderRead> folder(new KZFileFolderRead(folderStream, l));
  folder->SetPlaces(&places, contentStart);
  if (indexData) folder->IndexData(0);
  return folder.Release();
}

KZFileStream* ORVCompiledFile::WindowOver(KZFileStream& at, uint64_t contentStart, uint32_t length) {
  // Only called while no folder is open, so no reader of a dropped window
  // is left.
  KZFileStream* owner = nullptr;
  for (const KeptWindow& w : windows)
    if (w.start == contentStart && w.length == length) owner = w.owner;
  if (!owner) {
    if (windows.size() >= kKeptWindows) {
      delete windows.front().owner;
      windows.erase(windows.begin());
    }
    KZAutoPtr<KZFileStream> made(new KZMemoryFileStream(at, length));
    windows.push_back(KeptWindow{contentStart, length, made.Get()});
    owner = made.Release();
  }
  return CloneOf(*owner);
}

void ORVCompiledFile::FreeWindows() {
  for (const KeptWindow& w : windows) delete w.owner;
  windows.clear();
}

int32_t ORVCompiledFile::CloseFolder() { return CloseInnermost(top); }

int32_t ORVCompiledFile::FindFirstFolder(void* idOut, uint32_t idLength) {
  return top ? top->FindFirstFolder(idOut, idLength) : 0;
}

int32_t ORVCompiledFile::FindNextFolder(void* idOut, uint32_t idLength) {
  return top ? top->FindNextFolder(idOut, idLength) : 0;
}

void ORVCompiledFile::GetDataSize(uint32_t& size) {
  if (top) top->GetDataSize(size);
}

int32_t ORVCompiledFile::SeekData(int32_t offset, int32_t mode) { return top ? top->SeekData(offset, mode) : 0; }

int32_t ORVCompiledFile::Depth() const { return top ? top->Depth() : 0; }
