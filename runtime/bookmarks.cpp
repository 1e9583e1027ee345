/*
 * Keeps a list of page codes and an index into it, changes them in answer to bookmark actions, and
 * turns a step or jump into a page-change action run by the application. The list is read from its
 * file when the first action arrives and written back by the destructor. Both directions share one
 * layout: a four-byte count, then eight bytes per entry, low byte first. An index of -1 means no
 * bookmark is current, and the stepping methods then do nothing.
 */
#include "runtime/bookmarks.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crt/text_file.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/player.h"
#include "runtime/publication.h"

namespace {

// Reads the stored bytes with each CR LF folded back to LF, as the file
// was written in text mode. A Ctrl-Z is data here: page 26 stores one.
class FoldedReader {
 public:
  explicit FoldedReader(FILE* f) : file(f) {}
  bool Byte(uint8_t* out) {
    // A byte read ahead after a lone CR is handed out before the file is read again, so 0D 41
    // yields 0D and then 41, while 0D 0D 0A yields 0D and then 0A.
    int c = pending >= 0 ? pending : std::fgetc(file);
    pending = -1;
    if (c == EOF) return false;
    if (c == '\r') {
      // When the file ends right after a CR, next is EOF; stored in pending it is negative and so
      // counts as nothing pending, and the next call meets the end of the file itself.
      int next = std::fgetc(file);
      if (next == '\n') c = '\n';
      else pending = next;
    }
    *out = static_cast<uint8_t>(c);
    return true;
  }
  bool Bytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!Byte(out + i)) return false;
    return true;
  }

 private:
  FILE* file;
  int pending = -1;
};

// The bytes are combined as unsigned, so a set top bit is not shifted into the sign of an int; FE
// FF FF FF becomes -2.
int32_t LittleI32(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
int16_t LittleI16(const uint8_t* b) { return static_cast<int16_t>(uint16_t(b[0]) | uint16_t(b[1]) << 8); }

void PutI32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF);
}
void PutI16(std::string& out, int16_t v) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>((uint16_t(v) >> (8 * i)) & 0xFF);
}

// The file name without its folder and extension.
std::string BaseName(const std::string& path) {
  // The folder is cut off before the dot is sought, so a dot in a folder name does no harm:
  // "a.b\show" gives "show".
  size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

ORVBookmarks::ORVBookmarks(ORVPublication* p) : ORVActionReceiver(0, 14), publication(p) {}

ORVBookmarks::~ORVBookmarks() {
  // Building the path and the data allocates memory and may throw, and an exception leaving a
  // destructor would end the program.
  try {
    Save();
  } catch (...) {
  }
}

// The list is loaded before the action's type is tested, so an action of another kind triggers the
// read too. A bookmark action returns TRUE even when its code is unknown or the publication does
// not allow several bookmarks.
BOOL ORVBookmarks::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  Load();
  auto* bookmark = dynamic_cast<ORVBookmarkAction*>(action);
  if (!bookmark) return FALSE;
  const bool several = publication && publication->AllowsSeveralBookmarks();
  switch (bookmark->actionCode) {
    case orv::action::kAddBookmark:
      Add(bookmark->pageCode);
      break;
    case orv::action::kBookmarkDialog:
      if (several) ShowDialog(bookmark->pageCode, bookmark->viewCode);
      break;
    case orv::action::kNextBookmark:
      if (several) Next();
      break;
    case orv::action::kPreviousBookmark:
      if (several) Previous();
      break;
    case orv::action::kGoToBookmark:
      GoToCurrent();
      break;
    case orv::action::kClearBookmarks:
      Clear();
      break;
    default:
      break;
  }
  return TRUE;
}

void ORVBookmarks::Add(const ORVObjectCode& page) {
  // With a single bookmark allowed, or no publication, the new page replaces the old one.
  // Otherwise a page already listed leaves both the list and the current index as they were.
  if (!publication || !publication->AllowsSeveralBookmarks()) Clear();
  for (const BookData& b : bookmarks)
    if (b.Equals(page)) return;
  bookmarks.push_back(page);
  current = static_cast<int32_t>(bookmarks.size()) - 1;
}

void ORVBookmarks::Clear() {
  bookmarks.clear();
  current = -1;
}

void ORVBookmarks::Next() {
  // The steps do not wrap around: with three bookmarks and current at 2, 2 + 1 reaches the size
  // and nothing happens.
  if (current == -1 || current + 1 >= static_cast<int32_t>(bookmarks.size())) return;
  ++current;
  GoTo(bookmarks, current);
}

void ORVBookmarks::Previous() {
  if (current == -1 || current == 0) return;
  --current;
  GoTo(bookmarks, current);
}

void ORVBookmarks::GoToCurrent() {
  if (current == -1) return;
  GoTo(bookmarks, current);
}

void ORVBookmarks::GoTo(const std::vector<BookData>& list, int32_t index) {
  ORVObjectCode page(-1, -1, -1);
  if (index >= 0 && index < static_cast<int32_t>(list.size())) page = list[size_t(index)];
  auto* action = new ORVPlayerGotoPageAction(orv::action::kGoToPage, page, orv::code::kAnyView);
  // The action still belongs to this function, which frees it once ExecuteAction has returned.
  if (gORVApp) gORVApp->ExecuteAction(action);
  delete action;
}

void ORVBookmarks::ShowDialog(const ORVObjectCode& page, const ORVObjectCode& view) {
  auto* player = dynamic_cast<ORVPlayer*>(gORVApp);
  if (!player) return;
  // The dialog edits this copy, so a cancelled dialog leaves the bookmarks untouched.
  std::vector<BookData> copy = bookmarks;
  ORVBookmarkRequest request;
  request.list = &copy;
  request.pageCode = page;
  request.viewCode = view;
  request.publication = publication;
  if (player->ShowBookmarkDialog(&request)) bookmarks = copy;
}

std::string ORVBookmarks::FilePath(const std::string& publicationFileName) {
  const char* folder = std::getenv("TEMP");
  if (!folder) folder = std::getenv("TMPDIR");
  if (!folder) folder = "c:\\";
  return std::string(folder) + "\\" + BaseName(publicationFileName) + ".bmk";
}

std::string ORVBookmarks::OwnFilePath() const {
  std::string name = publication ? publication->GetFileName().CStrOrEmpty() : "";
  // Without a publication file name the program's own path supplies the base name. Should that
  // call return 0, the name stays empty and the file is called just ".bmk".
  if (name.empty()) {
    char module[1024] = {};
    DWORD n = GetModuleFileName(nullptr, module, sizeof(module) - 1);
    name.assign(module, n < sizeof(module) ? n : sizeof(module) - 1);
  }
  return FilePath(name);
}

bool ORVBookmarks::ReadFile(const std::string& path, std::vector<BookData>* out) {
  FILE* f = orv::crt::fopen(path.c_str(), "rb");
  if (!f) return false;
  FoldedReader reader(f);
  uint8_t word[4];
  if (reader.Bytes(word, 4)) {
    // The count is not relied on for the size: a negative one reads nothing, and one that is too
    // large stops at the end of the file. Entries are appended to whatever out already holds.
    const int32_t count = LittleI32(word);
    uint8_t entry[8];
    // Only whole entries: a file cut short adds nothing half read.
    for (int32_t taken = 0; taken < count && reader.Bytes(entry, 8); ++taken)
      out->push_back(ORVObjectCode(LittleI16(entry), LittleI16(entry + 2), LittleI32(entry + 4)));
  }
  std::fclose(f);
  return true;
}

bool ORVBookmarks::WriteFile(const std::string& path, const std::vector<BookData>& entries) {
  // The temporary folder is shared: a link planted under the predictable
  // name is refused, and the file is the user's alone.
  FILE* f = orv::crt::fopen_private(path.c_str(), "w");
  if (!f) return false;
  std::string data;
  PutI32(data, static_cast<int32_t>(entries.size()));
  for (const BookData& b : entries) {
    PutI16(data, b.category);
    PutI16(data, b.type);
    PutI32(data, b.number);
  }
  bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The file is closed before written is looked at, so a short write still releases it, and a
  // failure while flushing at close also counts as a failed write.
  return std::fclose(f) == 0 && written;
}

void ORVBookmarks::Load() {
  if (loaded) return;
  // Set before the read, so a missing file is not tried again with each action.
  loaded = true;
  ReadFile(OwnFilePath(), &bookmarks);
}

void ORVBookmarks::Save() {
  if (bookmarks.empty()) return;
  std::vector<BookData> entries;
  // The swap empties the member, so the destructor's Save after an explicit one finds nothing to
  // write.
  entries.swap(bookmarks);
  WriteFile(OwnFilePath(), entries);
}
