/*
 * Loads the root of a document from its compiled file, then answers the show's questions about it:
 * which page comes next, where the window goes, which settings apply. Reading takes the colour
 * depth, palette entries, search dictionary, browser flag and properties before the children, and
 * hands the results on to the rest of the player at the end. Page lookups go through an index of
 * the chapters that is rebuilt on demand. The window and settings queries ask the derived class
 * for the properties and cope with getting none.
 */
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

// Shared by the whole program: the publication read last sets it, and destroying that publication
// does not reset it.
uint16_t characterSet = 0;
// Both stay null until SetPaletteMaker runs, which has to happen before Read for a palette to be
// made. A palette is released by the deleter installed at that moment, so the pair must not change
// to an unrelated one while a palette is alive.
ORVPlayerPublication::PaletteMaker paletteMaker = nullptr;
ORVPlayerPublication::PaletteDeleter paletteDeleter = nullptr;

constexpr uint32_t kMaxPaletteEntries = 256;
// The dictionary is read in pieces, so a length the file cannot back
// allocates no more than the file holds.
constexpr uint32_t kDictionaryPiece = 64 * 1024;

}  // namespace

uint16_t orv::text::GetPublicationCharacterSet() { return characterSet; }

// The order of the reads is the stored layout, so no line can move. The fields up to the window
// style have no fallback value; the later numbers and codes name one, such as 600 for the idle
// seconds.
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
  // The cursors read from the file itself, not through the reader, so they have to stay between
  // these two groups of reads.
  cursor.Read(file);
  busyCursor.Read(file);
  windowColour = reader.U32Or(0);
  characterSet = reader.U16Or(0);
}

ORVObjectProperties* ORVPublication::ORVPublicationProperties::Clone() const { return CloneProperties(*this); }

// Properties of another class, or the object itself, change nothing. A new field has to be added
// to this list to be copied, since the copy constructor is deleted.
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

ORVPublication::ORVPublication(uint32_t classId, int32_t number)
    : ORVActionReceiver(classId, number), bookmarks(this) {
  Register();
  Lock();
}

// The children go while the bookmarks and the launch manager still exist. The derived part is
// already destroyed here, so nothing called from this point may ask for the properties or the
// palette.
ORVPublication::~ORVPublication() {
  Unregister();
  DeleteChildren();
  Unlock();
}

// The launch manager has the first say; the bookmarks see only the actions it did not take.
BOOL ORVPublication::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (launchManager.ReceiveAction(action, context)) return TRUE;
  return bookmarks.ReceiveAction(action, context);
}

namespace {

// Packs a code into one number: category in the top 16 bits, type in the next 16, number in the
// low 32. Category 0, type 3, number 7 gives 0x0000000300000007. The unsigned casts keep a
// negative number from spreading its sign into the fields above it.
uint64_t CodeKey(const ORVObjectCode& code) {
  return uint64_t(uint16_t(code.category)) << 48 | uint64_t(uint16_t(code.type)) << 32 | uint32_t(code.number);
}

}  // namespace

// Returns the kept index while the container's version is unchanged, else rebuilds it in place.
// The reference is to the member itself, so a later call may change what it shows. When a cursor
// could not be had, the index returned is incomplete and stays marked as not built.
const ORVPublication::PageIndex& ORVPublication::Index() {
  PageIndex& index = pageIndex;
  if (index.built && index.version == GetTwoLevelVersion()) return index;
  index = PageIndex{};
  index.built = true;
  index.version = GetTwoLevelVersion();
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
    // The row is added before the cursor is asked for, so that rows and chapters stay in step even
    // if this chapter cannot be walked.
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
        // emplace keeps an entry that is already there, while the assignment overwrites it. A code
        // found at chapter 0, child 2 and again at chapter 1, child 0 has the former as its first
        // place and the latter as its last.
        index.first.emplace(CodeKey(page->code), place);
        index.last[CodeKey(page->code)] = place;
      }
      // A child that is no page is entered as null, so that a position in the row equals the
      // position among the children.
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
  // The entry cannot be null, because only real pages are given a place in the maps.
  if (out) *out = index.pages[size_t(found->second.chapter)][size_t(found->second.child)];
  return TRUE;
}

BOOL ORVPublication::NextPage(const ORVObjectCode& wanted, ORVPage** out) { return PageBeside(wanted, out, true); }

// Walked from the last chapter back: the last page of that code.
BOOL ORVPublication::PreviousPage(const ORVObjectCode& wanted, ORVPage** out) { return PageBeside(wanted, out, false); }

// With pages A and B in one chapter and C in the next, forward from B gives C, back from C gives
// B, and forward from C gives FALSE. Only the directly adjoining chapter is looked at, so an empty
// one ends the step. A neighbour that is no page also gives FALSE, with a null result.
BOOL ORVPublication::PageBeside(const ORVObjectCode& wanted, ORVPage** out, bool forward) {
  if (out) *out = nullptr;
  const PageIndex& index = Index();
  const auto& places = forward ? index.first : index.last;
  auto found = places.find(CodeKey(wanted));
  if (found == places.end()) return FALSE;
  const size_t k = size_t(found->second.chapter), i = size_t(found->second.child);
  const auto& pages = index.pages;
  ORVPage* beside = nullptr;
  if (forward) {
    if (i + 1 < pages[k].size())
      beside = pages[k][i + 1];
    else if (k + 1 < pages.size() && !pages[k + 1].empty())
      beside = pages[k + 1].front();
  } else {
    if (i > 0)
      beside = pages[k][i - 1];
    else if (k > 0 && !pages[k - 1].empty())
      beside = pages[k - 1].back();
  }
  if (out) *out = beside;
  return beside ? TRUE : FALSE;
}

// Chapters without a page are passed over, as are those for which no cursor is free; the zero code
// means that none was found.
ORVObjectCode ORVPublication::GetFirstPageCode() {
  for (ORVChapter* chapter : GetChapters()) {
    ORVContainerIterator it(chapter);
    if (!it.Acquire()) continue;
    for (auto* c = chapter->First(it.Index(), TRUE, nullptr); c; c = chapter->Next(it.Index(), TRUE, nullptr))
      if (auto* page = dynamic_cast<ORVPage*>(c)) return page->code;
  }
  return ORVObjectCode(0, 0, 0);
}

// Missing properties count as full screen. Otherwise the stored client size is turned into the
// outer size first, because the position is worked out from the outer size and the screen. The
// caption adds to the height only.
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

// The flag counts only in full screen; in a window it has no effect.
BOOL ORVPublication::ScrollsByPointer() {
  ORVPublicationProperties* p = GetPublicationProperties();
  return p && (p->flags & 0x400) && p->fullScreen ? TRUE : FALSE;
}

void ORVPublication::LoadPageObjects(ORVFile& file, ORVPage* page) {
  // A null page, or one whose parent is no chapter, loads nothing. The publication's own folder is
  // opened around the chapter's loading.
  auto* chapter = page ? dynamic_cast<ORVChapter*>(page->GetParent()) : nullptr;
  if (!chapter) return;
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 0, 1);
  chapter->LoadPageObjects(file, page);
  scope.Close();
}

// Refreshes the one settings member and returns a reference to it, so a caller holding an earlier
// reference sees the new values as well. Without properties the previous values stay.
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

// Returns the first match in walking order. Null can also mean that no cursor was free, not just
// that the object does not exist.
ORVCodedObject* ORVPublication::FindObject(const ORVObjectCode& wanted) {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return nullptr;
  for (auto* c = First(it.Index(), TRUE, nullptr); c; c = Next(it.Index(), TRUE, nullptr))
    if (auto* coded = dynamic_cast<ORVCodedObject*>(c); coded && coded->code.Equals(wanted)) return coded;
  return nullptr;
}

void ORVPlayerPublication::SetPaletteMaker(PaletteMaker maker, PaletteDeleter deleter) {
  paletteMaker = maker;
  paletteDeleter = deleter;
}

bool ORVPlayerPublication::ScreenHasPalette() {
  // The device context of the whole screen is borrowed and has to be given back; if there is none,
  // the screen counts as having no palette.
  HDC dc = GetDC(nullptr);
  if (!dc) return false;
  bool has = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, dc);
  return has;
}

// The factory gives every publication the fixed code (0,1,0).
ORVPlayerPublication::ORVPlayerPublication() : ORVPublication(orv::classid::kPublication, 0) {}

ORVPlayerPublication::~ORVPlayerPublication() {
  // Released here, ahead of the base destructor that deletes the children.
  if (palette && paletteDeleter) paletteDeleter(palette);
  palette = nullptr;
}

// Each part sits in a folder of its own and OpenNext takes them in sequence, so the blocks have to
// keep this order. The state of an earlier read is replaced, including the palette object.
void ORVPlayerPublication::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 1, 1);
  colourDepth = ORVRecordReader(file).I32Or(24);
  paletteEntries.clear();
  defaultPalette = false;
  // The palette folder is opened at depth 8 only. At other depths the next folder is already the
  // dictionary's, and opening one here would shift the parts that follow.
  if (colourDepth == 8) {
    ORVFolderScope sub(&file);
    sub.OpenNext();
    ORVRecordReader reader(file);
    int32_t count = reader.I32Or(0);
    // A negative count reads nothing rather than a wrapped size.
    uint32_t n = count < 0 ? 0 : std::min<uint32_t>(uint32_t(count), kMaxPaletteEntries);
    // At most 256 entries are kept: a count of 300 reads 256, and a record that ends early stops
    // the loop.
    for (uint32_t i = 0; i < n && !reader.Overrun(); ++i) paletteEntries.push_back(reader.U32());
    reader.Require();
    sub.Close();
  } else {
    defaultPalette = ScreenHasPalette();
  }
  {
    ORVFolderScope sub(&file);
    sub.OpenNext();
    ORVRecordReader reader(file);
    uint32_t n = reader.U32Or(0);
    searchDictionary.clear();
    // A length of 100000 is read as 65536 and then 34464 bytes. The overrun test between pieces
    // ends the loop before more memory is taken.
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
    sub.OpenNext();
    browserFlag = ORVRecordReader(file).U8Or(0);
    sub.Close();
  }
  {
    ORVFolderScope sub(&file);
    sub.OpenNext();
    properties.Read(file);
    sub.Close();
  }
  ReadChildren(file);
  scope.Close();
  characterSet = properties.characterSet;
  // On a second read the old palette has to go before its pointer is overwritten, or it would be
  // lost.
  if (palette && paletteDeleter) paletteDeleter(palette);
  palette = nullptr;
  // A null list asks the maker for the default palette. With no entries and a screen that has no
  // palette, the pointer stays null.
  if (paletteMaker && (!paletteEntries.empty() || defaultPalette))
    palette = paletteMaker(paletteEntries.empty() ? nullptr : &paletteEntries);
  // The application need not be a player. The flag is only ever switched on here, so a publication
  // without it leaves the player's setting alone.
  if (auto* player = dynamic_cast<ORVPlayer*>(gORVApp)) {
    if (!searchDictionary.empty()) player->SetSearchDictionary(searchDictionary);
    if (browserFlag) player->SetOleFlag(true);
  }
}
