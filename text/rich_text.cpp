// The rich text's state: construction, settings, the measuring context and
// the queries over the laid-out lines.
#include "text/rich_text.h"

#include <algorithm>
#include <cstdint>

#include "graphics/draw_context.h"
#include "platform/user/user.h"

KZRichText::KZRichText() {
  namedStyles.push_back(std::make_unique<TextStyle>(true));
  runs = new Run;
  runs->text = "\n";
  runs->style = namedStyles.front().get();
  HDC screen = GetDC(nullptr);
  if (screen) {
    int32_t dpi = GetDeviceCaps(screen, LOGPIXELSY);
    if (dpi > 0) verticalResolution = dpi;
    ReleaseDC(nullptr, screen);
  }
}

KZRichText::~KZRichText() {
  FreeLines(lines);
  FreeRuns(runs);
  if (measuringOwned) {
    delete measuringContext;
    DeleteDC(measuringDC);
  }
}

void KZRichText::FreeRuns(Run* run) {
  // Iteratively: a long text is a long chain.
  while (run) {
    Run* next = run->next;
    delete run;
    run = next;
  }
}

void KZRichText::FreeLines(Line* line) {
  while (line) {
    Line* next = line->next;
    FreeRuns(line->runs);
    delete line;
    line = next;
  }
}

void KZRichText::ReplaceRuns(Run* chain) {
  FreeLines(lines);
  lines = nullptr;
  FreeRuns(runs);
  runs = chain;
  layoutValid = 0;
}

void KZRichText::SetBoxSize(int32_t width, int32_t height) {
  if (width == boxWidth && height == boxHeight) return;
  boxWidth = width;
  boxHeight = height;
  wrapWidth = width;
  layoutValid = 0;
}

namespace {

// A pair answered through optional outputs.
void Answer(int32_t* first, int32_t* second, int32_t a, int32_t b) {
  if (first) *first = a;
  if (second) *second = b;
}

}  // namespace

void KZRichText::GetBoxSize(int32_t* width, int32_t* height) const { Answer(width, height, boxWidth, boxHeight); }

void KZRichText::SetOrigin(int32_t x, int32_t y) {
  originX = x;
  originY = y;
}

void KZRichText::GetOrigin(int32_t* x, int32_t* y) const { Answer(x, y, originX, originY); }

void KZRichText::SetShadowOffset(int32_t x, int32_t y) {
  shadowX = x;
  shadowY = y;
}

void KZRichText::GetShadowOffset(int32_t* x, int32_t* y) const { Answer(x, y, shadowX, shadowY); }

void KZRichText::SetBaseStyle(const TextStyle& style) {
  TextStyle* base = namedStyles.front().get();
  base->CopyFrom(style);
  // The base is the root of every chain here: a style built on it must not
  // become its parent.
  if (base->GetParent() == base) base->SetParent(nullptr);
  // Laid-out runs hold fonts chosen from the old base.
  layoutValid = 0;
}

void KZRichText::GetBaseStyle(TextStyle* style) const { style->CopyFrom(*namedStyles.front()); }

ORVDrawContext* KZRichText::AcquireMeasuringDC() {
  if (!measuringContext) {
    HDC screen = GetDC(nullptr);
    measuringDC = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    measuringContext = new ORVDrawContext(measuringDC, nullptr);
    measuringOwned = true;
    measuringFont = nullptr;
  }
  ++measuringContextUsers;
  return measuringContext;
}

void KZRichText::ReleaseMeasuringDC() {
  if (measuringContextUsers <= 0 || --measuringContextUsers > 0) return;
  if (measuringOwned) {
    delete measuringContext;
    DeleteDC(measuringDC);
    measuringContext = nullptr;
    measuringDC = nullptr;
    measuringOwned = false;
    measuringFont = nullptr;
  }
}

KZRichText::MeasuringDCLoan::MeasuringDCLoan(KZRichText& t, ORVDrawContext* target)
    : text(t),
      savedContext(t.measuringContext),
      savedDC(t.measuringDC),
      savedOwned(t.measuringOwned),
      savedUsers(t.measuringContextUsers) {
  text.measuringContext = target;
  text.measuringDC = nullptr;
  text.measuringOwned = false;
  // The loan is a user of its own: nothing releases the target.
  text.measuringContextUsers = 1;
  text.measuringFont = nullptr;
}

KZRichText::MeasuringDCLoan::~MeasuringDCLoan() {
  text.measuringContext = savedContext;
  text.measuringDC = savedDC;
  text.measuringOwned = savedOwned;
  text.measuringContextUsers = savedUsers;
  // What the own context holds selected is not known after the loan.
  text.measuringFont = nullptr;
}

void KZRichText::SelectMeasuringFont(FontItem* font) {
  HFONT handle = font ? font->GetFont() : nullptr;
  if (!handle || handle == measuringFont) return;
  measuringContext->SelectFont(handle);
  measuringFont = handle;
}

// ---- queries -------------------------------------------------------------------

const KZRichText::Line* KZRichText::GetLines() {
  if (!layoutValid) Layout();
  return lines;
}

KZRichText::Line* KZRichText::LastLine() const {
  Line* last = lines;
  while (last && last->next) last = last->next;
  return last;
}

int32_t KZRichText::GetLineCount() {
  int32_t n = 0;
  for (const Line* l = GetLines(); l; l = l->next) ++n;
  return n > 0 ? n : 1;
}

int32_t KZRichText::GetTextHeight() {
  GetLines();
  const Line* last = LastLine();
  if (!last) return 0;
  // Tops stop at the largest value; a huge exact pitch must not wrap the sum.
  return int32_t(std::min<int64_t>(int64_t{last->top} + last->Height(), INT32_MAX));
}

int32_t KZRichText::GetLineTop(int32_t line) {
  int32_t i = 0;
  for (const Line* l = GetLines(); l; l = l->next, ++i)
    if (i == line) return l->top;
  return -1;
}

int32_t KZRichText::GetLineHeight(int32_t line) {
  int32_t i = 0;
  for (const Line* l = GetLines(); l; l = l->next, ++i)
    if (i == line) return l->Height();
  return -1;
}

int32_t KZRichText::GetLineOfPosition(int32_t position) {
  if (position == -1) position = caretPosition;
  if (position < 0) return -1;
  int32_t character = position / 2;
  int32_t i = 0;
  // Laid-out runs keep the model characters they show.
  for (const Line* l = GetLines(); l; l = l->next, ++i) {
    const Run* last = l->runs;
    while (last && last->next) last = last->next;
    if (last && character < last->modelStart + last->modelLength) return i;
  }
  return -1;
}

int32_t KZRichText::GetLength() const {
  int64_t n = 0;
  for (const Run* r = runs; r; r = r->next) n += r->Length();
  return int32_t(n > 0 ? n - 1 : 0);
}
