#include "runtime/publication.h"

#include <algorithm>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "runtime/chapter.h"
#include "runtime/page.h"
#include "runtime/object_action.h"
#include "runtime/player.h"

namespace {

uint32_t ReadU32(ORVFile& file) {
  uint8_t b[4];
  file.ReadExact(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
int32_t ReadI32(ORVFile& file) { return static_cast<int32_t>(ReadU32(file)); }
uint8_t ReadU8(ORVFile& file) {
  uint8_t b;
  file.ReadExact(&b, 1);
  return b;
}
uint16_t ReadU16(ORVFile& file) {
  uint8_t b[2];
  file.ReadExact(b, 2);
  return uint16_t(b[0] | b[1] << 8);
}

template <typename T, typename R>
void Tolerant(T& field, T fallback, R read) {
  try {
    field = read();
  } catch (ORVFileNonFatalException&) {
    field = fallback;
  }
}

// Opens the next unnamed sub-folder for a scope.
void OpenNext(ORVFolderScope& scope) { scope.Open(ORVObjectCode(), 0, 0, 0, 1); }

uint16_t characterSet = 0;
ORVPlayerPublication::PaletteMaker paletteMaker = nullptr;
ORVPlayerPublication::PaletteDeleter paletteDeleter = nullptr;

constexpr uint32_t kMaxPaletteEntries = 256;
// The dictionary is read in pieces, so a length the file cannot back
// allocates no more than the file holds.
constexpr uint32_t kDictionaryPiece = 64 * 1024;

}  // namespace

uint16_t orv::text::GetPublicationCharacterSet() { return characterSet; }

void ORVPublication::ORVPublicationProperties::Read(ORVFile& file) {
  caption = ReadU8(file);
  title.Read(file);
  border = ReadU32(file);
  positionX = ReadI32(file);
  positionY = ReadI32(file);
  clientWidth = ReadI32(file);
  clientHeight = ReadI32(file);
  switchDisplayMode = ReadU8(file);
  fullScreen = ReadU8(file);
  windowStyle = ReadU32(file);
  Tolerant(flags, uint32_t(0), [&] { return ReadU32(file); });
  Tolerant(idleSeconds, uint32_t(600), [&] { return ReadU32(file); });
  Tolerant(idlePage, ORVObjectCode(0, 0, 0), [&] { return ReadObjectCode(file); });
  Tolerant(exitPage, ORVObjectCode(0, 0, 0), [&] { return ReadObjectCode(file); });
  Tolerant(exitDelay, int32_t(30), [&] { return ReadI32(file); });
  exitPassword.Read(file);
  Tolerant(displayMode, uint8_t(0), [&] { return ReadU8(file); });
  cursor.Read(file);
  busyCursor.Read(file);
  Tolerant(windowColour, uint32_t(0), [&] { return ReadU32(file); });
  Tolerant(characterSet, uint16_t(0), [&] { return ReadU16(file); });
}

ORVObjectProperties* ORVPublication::ORVPublicationProperties::Clone() const {
  auto* p = new ORVPublicationProperties;
  p->CopyFrom(*this);
  return p;
}

void ORVPublication::ORVPublicationProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* o = dynamic_cast<const ORVPublicationProperties*>(&other);
  if (!o || o == this) return;
  fullScreen = o->fullScreen;
  caption = o->caption;
  switchDisplayMode = o->switchDisplayMode;
  border = o->border;
  positionX = o->positionX;
  positionY = o->positionY;
  clientWidth = o->clientWidth;
  clientHeight = o->clientHeight;
  title = o->title;
  windowStyle = o->windowStyle;
  flags = o->flags;
  idleSeconds = o->idleSeconds;
  idlePage = o->idlePage;
  exitPage = o->exitPage;
  exitDelay = o->exitDelay;
  exitPassword = o->exitPassword;
  cursor = o->cursor;
  busyCursor = o->busyCursor;
  displayMode = o->displayMode;
  windowColour = o->windowColour;
  characterSet = o->characterSet;
}

ORVPublication::ORVPublication(uint32_t classId, int32_t number) : ORVActionReceiver(classId, number) {
  Register();
  Lock();
}

ORVPublication::~ORVPublication() {
  Unregister();
  DeleteChildren();
  Unlock();
}

BOOL ORVPublication::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  // The launch manager and the bookmarks answer here once they exist.
  return ORVActionReceiver::ReceiveAction(action, context);
}

namespace {

uint64_t CodeKey(const ORVObjectCode& code) {
  return uint64_t(uint16_t(code.category)) << 48 | uint64_t(uint16_t(code.type)) << 32 | uint32_t(code.number);
}

}  // namespace

const ORVPublication::PageIndex& ORVPublication::Index() {
  PageIndex& index = pageIndex;
  if (index.built && index.childrenVersion == GetChildrenVersion() &&
      index.grandchildrenVersion == GetGrandchildrenVersion())
    return index;
  index = PageIndex{};
  index.built = true;
  index.childrenVersion = GetChildrenVersion();
  index.grandchildrenVersion = GetGrandchildrenVersion();
  // One walk with a cursor: reaching a child by its position would walk
  // the list from its start every time.
  ORVContainerIterator chapters(this);
  if (!chapters.Acquire()) {
    index.built = false;  // no cursor free: try again at the next lookup
    return index;
  }
  for (auto* c = First(chapters.Index(), FALSE, nullptr); c; c = Next(chapters.Index(), FALSE, nullptr)) {
    auto* chapter = dynamic_cast<ORVChapter*>(c);
    if (!chapter) continue;
    const int32_t k = static_cast<int32_t>(index.chapters.size());
    index.chapters.push_back(chapter);
    std::vector<ORVPage*>& pages = index.pages.emplace_back();
    pages.reserve(static_cast<size_t>(chapter->GetChildCount()));
    ORVContainerIterator children(chapter);
    if (!children.Acquire()) {
      index.built = false;
      continue;
    }
    for (auto* child = chapter->First(children.Index(), FALSE, nullptr); child;
         child = chapter->Next(children.Index(), FALSE, nullptr)) {
      auto* page = dynamic_cast<ORVPage*>(child);
      if (page) {
        const PagePlace place{k, static_cast<int32_t>(pages.size())};
        index.first.emplace(CodeKey(page->code), place);
        index.last[CodeKey(page->code)] = place;
      }
      pages.push_back(page);
    }
  }
  return index;
}

std::vector<ORVChapter*> ORVPublication::GetChapters() { return Index().chapters; }

BOOL ORVPublication::FindPage(const ORVObjectCode& wanted, ORVPage** out) {
  if (out) *out = nullptr;
  const PageIndex& index = Index();
  auto found = index.first.find(CodeKey(wanted));
  if (found == index.first.end()) return FALSE;
  if (out) *out = index.pages[size_t(found->second.chapter)][size_t(found->second.child)];
  return TRUE;
}

BOOL ORVPublication::NextPage(const ORVObjectCode& wanted, ORVPage** out) {
  if (out) *out = nullptr;
  const PageIndex& index = Index();
  auto found = index.first.find(CodeKey(wanted));
  if (found == index.first.end()) return FALSE;
  const size_t k = size_t(found->second.chapter), i = size_t(found->second.child);
  ORVPage* next = nullptr;
  if (i + 1 < index.pages[k].size())
    next = index.pages[k][i + 1];
  else if (k + 1 < index.pages.size() && !index.pages[k + 1].empty())
    next = index.pages[k + 1].front();
  if (out) *out = next;
  return next ? TRUE : FALSE;
}

BOOL ORVPublication::PreviousPage(const ORVObjectCode& wanted, ORVPage** out) {
  if (out) *out = nullptr;
  // Walked from the last chapter back: the last page of that code.
  const PageIndex& index = Index();
  auto found = index.last.find(CodeKey(wanted));
  if (found == index.last.end()) return FALSE;
  const size_t k = size_t(found->second.chapter), i = size_t(found->second.child);
  ORVPage* previous = nullptr;
  if (i > 0)
    previous = index.pages[k][i - 1];
  else if (k > 0 && !index.pages[k - 1].empty())
    previous = index.pages[k - 1].back();
  if (out) *out = previous;
  return previous ? TRUE : FALSE;
}

ORVObjectCode ORVPublication::GetFirstPageCode() {
  for (ORVChapter* chapter : GetChapters()) {
    ORVContainerIterator it(chapter);
    if (!it.Acquire()) continue;
    for (auto* c = chapter->First(it.Index(), TRUE, nullptr); c; c = chapter->Next(it.Index(), TRUE, nullptr))
      if (auto* page = dynamic_cast<ORVPage*>(c)) return page->code;
  }
  return ORVObjectCode(0, 0, 0);
}

BOOL ORVPublication::GetWindowRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  ORVPublicationProperties* p = GetPublicationProperties();
  const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (!p || p->fullScreen) {
    x = y = 0;
    width = screenWidth;
    height = screenHeight;
    return TRUE;
  }
  height = p->caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // Border values the format does not define get the sizing frame.
  const int32_t frame = p->border == 1 && !p->caption ? GetSystemMetrics(SM_CXBORDER) : GetSystemMetrics(SM_CXFRAME);
  width = p->clientWidth + 2 * frame;
  height += p->clientHeight + 2 * frame;
  x = orv::placement::Position(screenWidth, width, p->positionX);
  y = orv::placement::Position(screenHeight, height, p->positionY);
  return TRUE;
}

void ORVPublication::GetWindowStyle(uint32_t& style) {
  ORVPublicationProperties* p = GetPublicationProperties();
  style = !p || p->fullScreen ? 0 : p->windowStyle;
}

void ORVPublication::GetTitle(ORVString& title, bool& captioned) {
  ORVPublicationProperties* p = GetPublicationProperties();
  title = p ? p->title : ORVString();
  captioned = p && p->caption;
}

uint32_t ORVPublication::GetWindowColour() {
  ORVPublicationProperties* p = GetPublicationProperties();
  return p ? p->windowColour : 0;
}

BOOL ORVPublication::ScrollsByPointer() {
  ORVPublicationProperties* p = GetPublicationProperties();
  return p && (p->flags & 0x400) && p->fullScreen ? TRUE : FALSE;
}

void ORVPublication::LoadPageObjects(ORVFile& file, ORVPage* page) {
  auto* chapter = page ? dynamic_cast<ORVChapter*>(page->GetParent()) : nullptr;
  if (!chapter) return;
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 0, 1);
  chapter->LoadPageObjects(file, page);
  scope.Close();
}

const ORVPublicationSettings& ORVPublication::GetSettings() {
  if (ORVPublicationProperties* p = GetPublicationProperties()) {
    settings.flags = p->flags;
    settings.idleSeconds = p->idleSeconds;
    settings.idlePage = p->idlePage;
    settings.exitPage = p->exitPage;
    settings.exitDelay = p->exitDelay;
    settings.exitPassword = p->exitPassword;
    settings.switchDisplayMode = p->switchDisplayMode;
    settings.displayMode = p->displayMode;
  }
  return settings;
}

ORVActionReceiver* ORVPublication::FindObject(const ORVObjectCode& wanted) {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return nullptr;
  for (auto* c = First(it.Index(), TRUE, nullptr); c; c = Next(it.Index(), TRUE, nullptr)) {
    if (auto* receiver = dynamic_cast<ORVActionReceiver*>(c))
      if (receiver->code.Equals(wanted)) return receiver;
    // The objects of a loaded page hang below its master instance.
  }
  return nullptr;
}

void ORVPlayerPublication::SetPaletteMaker(PaletteMaker maker, PaletteDeleter deleter) {
  paletteMaker = maker;
  paletteDeleter = deleter;
}

bool ORVPlayerPublication::ScreenHasPalette() {
  HDC dc = GetDC(nullptr);
  if (!dc) return false;
  bool has = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, dc);
  return has;
}

// The factory gives every publication the fixed code (0,1,0).
ORVPlayerPublication::ORVPlayerPublication() : ORVPublication(orv::classid::kPublication, 0) {}

ORVPlayerPublication::~ORVPlayerPublication() {
  if (palette && paletteDeleter) paletteDeleter(palette);
  palette = nullptr;
}

void ORVPlayerPublication::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 1, 1);
  Tolerant(colourDepth, int32_t(24), [&] { return ReadI32(file); });
  paletteEntries.clear();
  defaultPalette = false;
  if (colourDepth == 8) {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    int32_t count = 0;
    Tolerant(count, int32_t(0), [&] { return ReadI32(file); });
    // A negative count reads nothing rather than a wrapped size.
    uint32_t n = count < 0 ? 0 : std::min<uint32_t>(uint32_t(count), kMaxPaletteEntries);
    for (uint32_t i = 0; i < n; ++i) paletteEntries.push_back(ReadU32(file));
    sub.Close();
  } else {
    defaultPalette = ScreenHasPalette();
  }
  {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    uint32_t n = 0;
    Tolerant(n, uint32_t(0), [&] { return ReadU32(file); });
    searchDictionary.clear();
    while (searchDictionary.size() < n) {
      size_t piece = std::min<size_t>(kDictionaryPiece, n - searchDictionary.size());
      size_t at = searchDictionary.size();
      searchDictionary.resize(at + piece);
      file.ReadExact(searchDictionary.data() + at, static_cast<uint32_t>(piece));
    }
    sub.Close();
  }
  {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    Tolerant(browserFlag, uint8_t(0), [&] { return ReadU8(file); });
    sub.Close();
  }
  {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    properties.Read(file);
    sub.Close();
  }
  ReadChildren(file);
  scope.Close();
  characterSet = properties.characterSet;
  if (palette && paletteDeleter) paletteDeleter(palette);
  palette = nullptr;
  if (paletteMaker && (!paletteEntries.empty() || defaultPalette))
    palette = paletteMaker(paletteEntries.empty() ? nullptr : &paletteEntries);
  if (auto* player = dynamic_cast<ORVPlayer*>(gORVApp)) {
    if (!searchDictionary.empty()) player->SetSearchDictionary(searchDictionary);
    if (browserFlag) player->SetOleFlag(true);
  }
}
