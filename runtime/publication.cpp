#include "runtime/publication.h"

#include <algorithm>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "runtime/chapter.h"
#include "runtime/page.h"
#include "runtime/object_action.h"
#include "runtime/player.h"

namespace {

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
  ORVRecordReader reader(file);
  caption = reader.U8();
  reader.String(title);
  border = reader.U32();
  positionX = reader.I32();
  positionY = reader.I32();
  clientWidth = reader.I32();
  clientHeight = reader.I32();
  switchDisplayMode = reader.U8();
  fullScreen = reader.U8();
  windowStyle = reader.U32();
  reader.Require();
  flags = reader.U32Or(0);
  idleSeconds = reader.U32Or(600);
  idlePage = reader.CodeOr(ORVObjectCode(0, 0, 0));
  exitPage = reader.CodeOr(ORVObjectCode(0, 0, 0));
  exitDelay = reader.I32Or(30);
  reader.String(exitPassword);
  displayMode = reader.U8Or(0);
  reader.Require();
  cursor.Read(file);
  busyCursor.Read(file);
  windowColour = reader.U32Or(0);
  characterSet = reader.U16Or(0);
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

std::vector<ORVChapter*> ORVPublication::GetChapters() {
  std::vector<ORVChapter*> chapters;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i)
    if (auto* chapter = dynamic_cast<ORVChapter*>(c)) chapters.push_back(chapter);
  return chapters;
}

BOOL ORVPublication::FindPage(const ORVObjectCode& wanted, ORVPage** out) {
  if (out) *out = nullptr;
  for (ORVChapter* chapter : GetChapters()) {
    for (int32_t i = 0; ORVRecursiveObjectContainer* c = chapter->ChildAt(i); ++i) {
      auto* page = dynamic_cast<ORVPage*>(c);
      if (page && page->code.Equals(wanted)) {
        if (out) *out = page;
        return TRUE;
      }
    }
  }
  return FALSE;
}

BOOL ORVPublication::NextPage(const ORVObjectCode& wanted, ORVPage** out) {
  if (out) *out = nullptr;
  std::vector<ORVChapter*> chapters = GetChapters();
  for (size_t k = 0; k < chapters.size(); ++k) {
    ORVChapter* chapter = chapters[k];
    const int32_t n = chapter->GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
      auto* page = dynamic_cast<ORVPage*>(chapter->ChildAt(i));
      if (!page || !page->code.Equals(wanted)) continue;
      ORVPage* next = nullptr;
      if (i + 1 < n)
        next = dynamic_cast<ORVPage*>(chapter->ChildAt(i + 1));
      else if (k + 1 < chapters.size())
        next = dynamic_cast<ORVPage*>(chapters[k + 1]->ChildAt(0));
      if (out) *out = next;
      return next ? TRUE : FALSE;
    }
  }
  return FALSE;
}

BOOL ORVPublication::PreviousPage(const ORVObjectCode& wanted, ORVPage** out) {
  if (out) *out = nullptr;
  std::vector<ORVChapter*> chapters = GetChapters();
  for (size_t k = chapters.size(); k-- > 0;) {
    ORVChapter* chapter = chapters[k];
    for (int32_t i = chapter->GetChildCount() - 1; i >= 0; --i) {
      auto* page = dynamic_cast<ORVPage*>(chapter->ChildAt(i));
      if (!page || !page->code.Equals(wanted)) continue;
      ORVPage* previous = nullptr;
      if (i > 0)
        previous = dynamic_cast<ORVPage*>(chapter->ChildAt(i - 1));
      else if (k > 0)
        previous = dynamic_cast<ORVPage*>(chapters[k - 1]->ChildAt(chapters[k - 1]->GetChildCount() - 1));
      if (out) *out = previous;
      return previous ? TRUE : FALSE;
    }
  }
  return FALSE;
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
  const int32_t caption = p->caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // Border values the format does not define get the sizing frame.
  const int32_t frame = p->border == 1 && !p->caption ? GetSystemMetrics(SM_CXBORDER) : GetSystemMetrics(SM_CXFRAME);
  width = orv::placement::FramedExtent(p->clientWidth, frame, 0);
  height = orv::placement::FramedExtent(p->clientHeight, frame, caption);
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
  colourDepth = ORVRecordReader(file).I32Or(24);
  paletteEntries.clear();
  defaultPalette = false;
  if (colourDepth == 8) {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    ORVRecordReader reader(file);
    int32_t count = reader.I32Or(0);
    // A negative count reads nothing rather than a wrapped size.
    uint32_t n = count < 0 ? 0 : std::min<uint32_t>(uint32_t(count), kMaxPaletteEntries);
    for (uint32_t i = 0; i < n && !reader.Overrun(); ++i) paletteEntries.push_back(reader.U32());
    reader.Require();
    sub.Close();
  } else {
    defaultPalette = ScreenHasPalette();
  }
  {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    ORVRecordReader reader(file);
    uint32_t n = reader.U32Or(0);
    searchDictionary.clear();
    while (searchDictionary.size() < n && !reader.Overrun()) {
      size_t piece = std::min<size_t>(kDictionaryPiece, n - searchDictionary.size());
      size_t at = searchDictionary.size();
      searchDictionary.resize(at + piece);
      reader.Bytes(searchDictionary.data() + at, static_cast<uint32_t>(piece));
    }
    reader.Require();
    sub.Close();
  }
  {
    ORVFolderScope sub(&file);
    OpenNext(sub);
    browserFlag = ORVRecordReader(file).U8Or(0);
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
