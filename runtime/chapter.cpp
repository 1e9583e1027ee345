/*
 * Works out the size, style and position of a chapter's window from its properties and the system
 * metrics, and finds its pages by index or at random. Reading fills the properties first and the
 * children after them; the objects on a page are loaded later by a separate call. Page indexes
 * count pages alone, skipping other children, and the random order deals in the same indexes.
 * RandomPage reshuffles and then draws through NextRandomPage, which in turn falls back on
 * RandomPage when the order is missing or its count no longer fits.
 */
#include "runtime/chapter.h"

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"
#include "platform/user/user.h"
#include "runtime/page.h"

namespace {

// Bounds on chained random draws when a damaged file gives every page the
// shown page's code.
constexpr int32_t kDrawsPerPage = 2;

}  // namespace

// A window of 640 on a screen of 1024 at 50 percent has 384 free and lands at 192. A window larger
// than the screen has negative free space, so 1000 on 800 at 50 percent lands at -100.
int32_t orv::placement::Position(int32_t screen, int32_t size, int32_t percent) {
  // The free space of an extreme size overflows 32 bits, and so can the
  // product; a float out of the int32 range has no defined conversion.
  float v = float(int64_t(screen) - size) * 0.01f * float(percent);
  if (!(v > -2147483648.0f)) return INT32_MIN;
  // INT32_MAX has no exact float, so the limit tested is the next power of two.
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

int32_t orv::placement::FramedExtent(int32_t client, int32_t frame, int32_t extra) {
  return ClampToInt32(int64_t(client) + 2 * int64_t(frame) + extra);
}

void ORVChapter::ORVChapterProperties::Read(ORVFile& file) {
  ORVRecordReader reader(file);
  maximumClientSize.Read(reader);
  ownWindow = reader.U8();
  caption = reader.U8();
  reader.String(title);
  border = reader.U32();
  position.Read(reader);
  windowClientSize.Read(reader);
  // A record that ends before these two fields gives 0 for them, which for windowStyle differs
  // from the 0xCB0000 of an object that was not read.
  windowStyle = reader.U32Or(0);
  keepAspect = reader.U8Or(0);
  reader.Require();
}

ORVObjectProperties* ORVChapter::ORVChapterProperties::Clone() const { return CloneProperties(*this); }

void ORVChapter::ORVChapterProperties::CopyFrom(const ORVObjectProperties& other) {
  // A source of another kind, or the object itself, leaves everything unchanged.
  auto* o = dynamic_cast<const ORVChapterProperties*>(&other);
  if (!o || o == this) return;
  maximumClientSize = o->maximumClientSize;
  ownWindow = o->ownWindow;
  caption = o->caption;
  border = o->border;
  position = o->position;
  windowClientSize = o->windowClientSize;
  title = o->title;
  windowStyle = o->windowStyle;
  keepAspect = o->keepAspect;
}

// The lock is held for the object's whole life and released in the destructor.
ORVChapter::ORVChapter(uint32_t classId, int32_t number) : ORVFileObject(classId, number) { Lock(); }

ORVChapter::~ORVChapter() {
  randomOrder.reset();
  DeleteChildren();
  Unlock();
}

void ORVChapter::GetClientRect(ORVRect& rect) {
  ORVChapterProperties* p = GetChapterProperties();
  rect = p ? ORVRect(0, 0, p->maximumClientSize.x, p->maximumClientSize.y) : ORVRect(0, 0, 0, 0);
}

bool ORVChapter::KeepsAspectRatio() { return GetChapterProperties() && GetChapterProperties()->keepAspect != 0; }

bool ORVChapter::HasOwnWindow() { return GetChapterProperties() && GetChapterProperties()->ownWindow != 0; }

void ORVChapter::GetWindowStyle(uint32_t& style) {
  ORVChapterProperties* p = GetChapterProperties();
  // Without properties this value is the whole style. With a caption, border 1 and no extra bits,
  // 0x80C00000 and 0xB00000 combine to 0x80F00000.
  style = 0x80000000u;
  if (!p) return;
  if (p->caption) style = 0x80C00000u;
  if (p->border == 1)
    style |= 0xB00000u;
  else
    style |= 0x340000u;  // other values as the sizing frame
  style |= p->windowStyle;
}

void ORVChapter::GetTitle(ORVString& title, bool& captioned) {
  ORVChapterProperties* p = GetChapterProperties();
  captioned = p && p->caption;
  title = captioned ? p->title : ORVString();
}

BOOL ORVChapter::GetWindowRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  ORVChapterProperties* p = GetChapterProperties();
  // On FALSE the four outputs are left unset, so the caller must test the result first.
  if (!p || !p->ownWindow) return FALSE;
  const int32_t caption = p->caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  int32_t frameX, frameY;
  if (p->border == 1 && !p->caption) {
    frameX = frameY = GetSystemMetrics(SM_CXBORDER);
  } else if (p->border == 1) {
    frameX = GetSystemMetrics(SM_CXFRAME);
    frameY = GetSystemMetrics(SM_CYFRAME);
  } else {
    // Border 0, and values the format does not define, get the sizing frame.
    frameX = frameY = GetSystemMetrics(SM_CXFRAME);
  }
  // The outer size has to be known before the position, because the free space on the screen
  // depends on it. A client height of 480 with a frame of 4 and a caption of 19 gives 480 + 8 + 19
  // = 507.
  width = orv::placement::FramedExtent(p->windowClientSize.x, frameX, 0);
  height = orv::placement::FramedExtent(p->windowClientSize.y, frameY, caption);
  x = orv::placement::Position(GetSystemMetrics(SM_CXSCREEN), width, p->position.x);
  y = orv::placement::Position(GetSystemMetrics(SM_CYSCREEN), height, p->position.y);
  return TRUE;
}

int32_t ORVChapter::CountPages() {
  int32_t n = 0;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) n += dynamic_cast<ORVPage*>(c) ? 1 : 0;
  return n;
}

ORVPage* ORVChapter::PageAt(int32_t index) {
  if (index < 0) return nullptr;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) {
    if (auto* page = dynamic_cast<ORVPage*>(c))
      if (index-- == 0) return page;
  }
  return nullptr;
}

BOOL ORVChapter::RandomPage(const ORVObjectCode& current, ORVPage** page) {
  if (page) *page = nullptr;
  int32_t pages = CountPages();
  if (pages == 0) return FALSE;
  // An order of the right size is kept and merely shuffled again; a new one is built when the
  // number of pages has changed.
  if (!randomOrder || randomOrder->GetCount() != pages) {
    randomOrder = std::make_unique<ORVRandomOrder>();
    randomOrder->SetCount(pages);
  }
  randomOrder->Shuffle();
  return NextRandomPage(current, page);
}

BOOL ORVChapter::NextRandomPage(const ORVObjectCode& current, ORVPage** page) {
  if (page) *page = nullptr;
  // A stale order (pages added or removed) is rebuilt as for a random request.
  if (!randomOrder || randomOrder->GetCount() != CountPages()) return RandomPage(current, page);
  ORVPage* found = nullptr;
  // Three pages allow 2 * 3 + 2 = 8 draws.
  const int32_t tries = kDrawsPerPage * randomOrder->GetCount() + 2;
  for (int32_t n = 0; n < tries; ++n) {
    found = PageAt(randomOrder->Next());
    if (!found) return FALSE;
    // A lone page is accepted even when it is the one shown. With more pages a repeat leads to
    // another shuffle and draw, and if the draws run out the last page found is returned although
    // it is the current one.
    if (randomOrder->GetCount() == 1 || !found->code.Equals(current)) break;
    randomOrder->Shuffle();
  }
  if (page) *page = found;
  return found ? TRUE : FALSE;
}

void ORVChapter::LoadPageObjects(ORVFile& file, ORVPage* page) {
  if (!page) return;
  ORVFolderScope scope(&file);
  // Same code as the folder Read opens, but with 1 instead of 0 as the last argument.
  scope.Open(code, 8, 0, 1, 1);
  page->LoadObjects(file);
  scope.Close();
}

void ORVPlayerChapter::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 1, 0);
  {
    // The properties are read in a nested scope that is closed again before ReadChildren continues
    // in the chapter's own folder.
    ORVFolderScope props(&file);
    props.OpenNext();
    properties.Read(file);
    props.Close();
  }
  ReadChildren(file);
  scope.Close();
}
