// The page change: which view shows a requested page, the release of the
// page it showed, the deferral while its transition runs, the history, and
// the views' end with the show.
#include <exception>
#include <string>

#include "platform/backend/trace.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/chapter.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/page_instance.h"
#include "runtime/player.h"
#include "runtime/publication.h"
#include "runtime/view.h"

namespace {

ORVPlayer::ViewMaker gViewMaker = nullptr;

const ORVObjectCode kZero(0, 0, 0);
constexpr uint32_t kQueueGridMs = 55;

// The retry asked for in 10 ms comes at the queue's next grid step. The
// queue rounds due times down to its grid, so a plain 10 ms could fall due
// at once, and the tick would retry without end while the transition never
// advances.
uint32_t RetryDelay(uint32_t now) { return kQueueGridMs - now % kQueueGridMs; }

// The deferred retry of a page change. It carries whether the original
// request may push the history, so a history step that had to wait for a
// transition is not pushed a second time.
class ORVPageChangeRetryAction : public ORVPlayerGotoPageAction {
 public:
  using ORVPlayerGotoPageAction::ORVPlayerGotoPageAction;
  ORVObjectAction* Clone() const override { return new ORVPageChangeRetryAction(*this); }
  bool pushHistory = true;
};

ORVObjectCode ViewCodeOf(ORVViewLink* view) {
  ORVActionReceiver* r = view ? view->GetReceiver() : nullptr;
  return r ? r->code : ORVObjectCode(-1, -1, -1);
}

ORVPageChangeView* ChangeFace(ORVViewLink* view) { return dynamic_cast<ORVPageChangeView*>(view); }

// Takes the shown page out of a view and drops the events still due for it
// there.
void ReleaseShownPage(ORVViewLink* view, ORVEventQ* queue) {
  ORVPageChangeView* face = ChangeFace(view);
  auto* shown = dynamic_cast<ORVPageInstance*>(view->GetPageInstance());
  if (!shown || !shown->GetPage() || !face) return;
  ORVPage* released = shown->GetPage();
  ORVObjectCode releasedCode = released->code;
  released->ReleaseFromView(face->GetPageView());
  if (queue) queue->CancelForLocation(ViewCodeOf(view), releasedCode);
}

ORVChapter* ChapterOf(ORVPage* page) { return page ? dynamic_cast<ORVChapter*>(page->GetParent()) : nullptr; }

}  // namespace

void ORVPlayer::SetViewMaker(ViewMaker maker) { gViewMaker = maker; }

ORVViewLink* ORVPlayer::MakeViewFor(ORVPage* page) {
  if (!gViewMaker || !page) return nullptr;
  ORVChapter* chapter = ChapterOf(page);
  ORVPublication* publication = page->FindPublication();
  ORVViewRequest request;
  request.instance = GetInstanceHandle();
  ORVString title;
  bool captioned = false;
  if (chapter && chapter->HasOwnWindow()) {
    request.code = ORVObjectCode(0, 3, chapter->code.number);
    chapter->GetWindowStyle(request.style);
    chapter->GetTitle(title, captioned);
    ORVViewLink* first = GetFirstView();
    request.parent = first ? first->GetWindow() : nullptr;
  } else {
    request.code = ORVObjectCode(0, 3, 1);
    if (publication) {
      publication->GetWindowStyle(request.style);
      publication->GetTitle(title, captioned);
    }
  }
  ORVViewLink* view = gViewMaker(request);
  if (!view) return nullptr;
  if (captioned && view->GetWindow()) SetWindowText(view->GetWindow(), title.CStrOrEmpty());
  AppendView(view);
  return view;
}

BOOL ORVPlayer::ChangePage(ORVObjectAction* anyAction) {
  auto* action = dynamic_cast<ORVPlayerGotoPageAction*>(anyAction);
  // A go-to record of another class carries no target page.
  if (!action) return FALSE;
  auto* retry = dynamic_cast<ORVPageChangeRetryAction*>(action);

  ORVViewLink* current = nullptr;
  for (ORVViewLink* view : runViews)
    if (ViewCodeOf(view).Equals(action->viewCode)) {
      current = view;
      break;
    }
  if (!current && !runViews.empty()) current = runViews.back();
  ORVPageChangeView* currentFace = ChangeFace(current);

  auto* publication = dynamic_cast<ORVPublication*>(GetPublication());
  ORVObjectCode target = action->targetPageCode;
  bool push = retry ? retry->pushHistory : true;
  ORVPage* page = nullptr;
  namespace rel = orv::relative;
  int32_t request = rel::RequestOf(target);
  if (currentFace && (request == rel::kHistoryBack || request == rel::kHistoryForward)) {
    BOOL ok = request == rel::kHistoryBack ? currentFace->HistoryBack(target) : currentFace->HistoryForward(target);
    if (!ok) target = kZero;
    push = false;
  }
  request = rel::RequestOf(target);
  if (currentFace && (request == rel::kNextPage || request == rel::kPreviousPage)) {
    ORVObjectCode shown;
    currentFace->GetShownPageCode(shown);
    if (publication) {
      if (request == rel::kPreviousPage)
        publication->PreviousPage(shown, &page);
      else
        publication->NextPage(shown, &page);
    }
  } else if (currentFace && (request == rel::kRandomPage || request == rel::kNextRandomPage)) {
    auto* instance = dynamic_cast<ORVPageInstance*>(current->GetPageInstance());
    ORVChapter* chapter = instance ? ChapterOf(instance->GetPage()) : nullptr;
    if (chapter) {
      ORVObjectCode shown;
      currentFace->GetShownPageCode(shown);
      if (request == rel::kRandomPage)
        chapter->RandomPage(shown, &page);
      else
        chapter->NextRandomPage(shown, &page);
    }
  } else if (publication) {
    publication->FindPage(target, &page);
  }
  if (!page) {
    ReportPageNotFound(target);
    return FALSE;
  }

  ORVViewLink* view = nullptr;
  ORVChapter* chapter = ChapterOf(page);
  if (current) {
    if (chapter && chapter->HasOwnWindow()) {
      ORVObjectCode wanted(0, 3, chapter->code.number);
      if (ViewCodeOf(current).number == chapter->code.number) {
        view = current;
      } else {
        for (ORVViewLink* v : runViews)
          if (ViewCodeOf(v).Equals(wanted)) {
            view = v;
            break;
          }
      }
      // A chapter window closed by its close box or by CloseView is gone
      // while its view stays listed: a page shown there would never be
      // seen, so the chapter gets a new view.
      if (view && !IsWindow(view->GetWindow())) {
        if (view == current) current = nullptr;
        ReleaseShownPage(view, eventQueue);
        RemoveView(view);
        delete view;
        view = nullptr;
      }
    } else {
      for (ORVViewLink* v : runViews)
        if (ViewCodeOf(v).Equals(ORVObjectCode(0, 3, 1))) {
          view = v;
          break;
        }
    }
  }

  if (view) {
    ReleaseShownPage(view, eventQueue);
    ORVPageChangeView* face = ChangeFace(view);
    if (face && !face->IsTransitionDone()) {
      auto* again = new ORVPageChangeRetryAction(orv::action::kGoToPage, page->code, ViewCodeOf(view));
      again->code = kZero;
      again->pushHistory = push;
      orv::platform::Trace("pagedefer", ViewCodeOf(view).Text() + " " + page->code.Text());
      PostAction(RetryDelay(timeGetTime()), again, nullptr);
      return TRUE;
    }
  } else {
    view = CreateView(page->code);
    if (!view) view = MakeViewFor(page);
    if (!view) return FALSE;
  }

  ORVPageChangeView* face = ChangeFace(view);
  ORVView* pageView = face ? face->GetPageView() : nullptr;
  if (!pageView) return FALSE;
  int32_t saved = IsBusy();
  SetBusy(1);
  try {
    BOOL shownNow = page->ShowInView(pageView, false);
    // A page that could not be shown is not one to come back to.
    if (push && shownNow) face->HistoryPush(page->code);
    pageView->InvalidateAll();
    view->Refresh();
  } catch (...) {
    SetBusy(saved);
    throw;
  }
  SetBusy(saved);
  return TRUE;
}

void ORVPlayer::CloseAllViews() {
  while (!runViews.empty()) {
    ORVViewLink* view = runViews.front();
    ReleaseShownPage(view, eventQueue);
    RemoveView(view);
    delete view;
  }
}
