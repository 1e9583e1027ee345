/*
 * Runs a timed sequence of pictures inside a hot spot. Attach counts the slides, from the record
 * or from a folder search, and resets the play state; the actions then move currentSlide and
 * ShowCurrent brings it in, through a view-wide effect or by swapping the two surface slots. While
 * the show plays, ShowCurrent also posts a tick to the show itself, and that tick steps on and
 * calls ShowCurrent again, which keeps the show going. A tick is awaited only while playing is
 * set, since Stop and Pause drop it. Pictures are loaded when drawn, not when a slide is chosen.
 */
#include "objects/slide_show.h"

#include <algorithm>
#include <climits>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/run_view.h"
#include "objects/graphical_properties.h"
#include "orvfile/file.h"
#include "orvfile/record_reader.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/resource_manager.h"
#include "platform/crt/find.h"
#include "platform/crt/stat.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/resource_object.h"
#include "runtime/time.h"

namespace {

bool IsPictureType(int32_t type) {
  return type == orv::restype::kImage || type == orv::restype::kWindowsMetafile ||
         type == orv::restype::kEnhancedMetafile;
}

// A path with a ".." step would let the publication reach above the folder
// its location kind names.
bool HasParentStep(const char* path) {
  // Each separator or the final zero closes a step, and only a step of exactly two dots counts:
  // "a\..\b" is caught, while "a..b" and "..." pass.
  const char* step = path;
  for (const char* q = path;; ++q) {
    if (*q == '\\' || *q == '/' || *q == '\0') {
      if (q - step == 2 && step[0] == '.' && step[1] == '.') return true;
      if (*q == '\0') return false;
      step = q + 1;
    }
  }
}

// The drive and folder of a pattern, however long: fixed name buffers
// would cut a deep folder short and the pictures would be looked for
// somewhere else.
std::string FolderOf(const std::string& pattern) {
  // "C:\pics\*.bmp" gives "C:\pics\", "C:*.bmp" gives "C:" and "*.bmp" gives an empty string, so a
  // file name can be appended directly in all three cases.
  const size_t separator = pattern.find_last_of("\\/");
  if (separator != std::string::npos) return pattern.substr(0, separator + 1);
  return pattern.size() >= 2 && pattern[1] == ':' ? pattern.substr(0, 2) : std::string();
}

bool IsRegularFile(const std::string& path) {
  struct _stat st;
  return _stat(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

// No effect, no asTransition hook and an effect that is not a transition all count as finished, so
// Tick waits only for something that can report its own end.
bool IsFinished(ORVFX* effect) {
  const ORVViewEffectOps& ops = ORVRunView::GetEffectOps();
  ORVTransitionLink* link = effect && ops.asTransition ? ops.asTransition(effect) : nullptr;
  return !link || link->IsFinished();
}

}  // namespace

// ---- the property record

void ORVSlideshow::ORVSlideshowProperties::Read(ORVFile& file) {
  // The reads follow the order of the data in the file: the hot-spot part, the fixed fields, both
  // arrays, then the effect folders. Moving one would shift all that come after it.
  ORVHotSpot::ORVHotSpotProperties::Read(file);
  ORVRecordReader reader(file);
  const uint16_t readFlags = reader.U16();
  const int16_t readLoops = reader.I16();
  // A negative count would size the arrays below zero.
  const int32_t count = std::max<int32_t>(reader.I16(), 0);
  reader.Require();
  std::vector<int32_t> readDurations;
  std::vector<ORVObjectCode> readSlides;
  // Stopping at an overrun keeps a count larger than the data from filling the arrays with entries
  // that were never there.
  for (int32_t i = 0; i < count && !reader.Overrun(); ++i) readDurations.push_back(reader.I32());
  for (int32_t i = 0; i < count && !reader.Overrun(); ++i) readSlides.push_back(reader.Code());
  reader.Require();
  std::vector<std::unique_ptr<ORVFXManager::FXParams>> readEffects;
  for (int32_t i = 0; i < count; ++i) {
    readEffects.push_back(std::make_unique<ORVFXManager::FXParams>());
    readEffects.back()->Read(file);
  }
  // The show's own fields change only here, after everything has been read, so the three arrays
  // are replaced together and keep one entry per slide.
  flags = readFlags;
  loops = readLoops;
  durations = std::move(readDurations);
  slides = std::move(readSlides);
  effects = std::move(readEffects);
}

void ORVSlideshow::ORVSlideshowProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVSlideshowProperties*>(&other);
  // Copying a record onto itself must stop here, because clearing the effects below would empty
  // the source as well. A record of another kind changes nothing, not even the hot-spot part.
  if (!source || source == this) return;
  durations = source->durations;
  slides = source->slides;
  // A copy without effects keeps none of this record's old ones: they
  // belonged to other slides.
  effects.clear();
  for (const auto& effect : source->effects) {
    // Each effect is held by a unique_ptr, so the copy gets parameters of its own and neither
    // record depends on the other's lifetime.
    effects.push_back(std::make_unique<ORVFXManager::FXParams>());
    effects.back()->Assign(*effect);
  }
  flags = source->flags;
  loops = source->loops;
  ORVHotSpot::ORVHotSpotProperties::CopyFrom(other);
}

ORVObjectCode ORVSlideshow::ORVSlideshowProperties::GetSlide(int32_t i) const {
  return i >= 0 && size_t(i) < slides.size() ? slides[size_t(i)] : ORVObjectCode(-1, -1, -1);
}

int32_t ORVSlideshow::ORVSlideshowProperties::GetDuration(int32_t i) const {
  return i >= 0 && size_t(i) < durations.size() ? durations[size_t(i)] : 0;
}

const ORVFXManager::FXParams* ORVSlideshow::ORVSlideshowProperties::GetEffect(int32_t i) const {
  if (i < 0 || size_t(i) >= effects.size()) return nullptr;
  const ORVFXManager::FXParams* effect = effects[size_t(i)].get();
  // An entry with an empty effect name is a slide without an effect, so callers need only test for
  // null. The record keeps ownership of what is returned.
  return effect->name.Length() > 0 ? effect : nullptr;
}

// ---- the slide show

ORVSlideshow::ORVSlideshow(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}

// Only the hot-spot part is copied. The play state takes its initial values: slide 0, not playing,
// no tick awaited and no slides counted until Attach.
ORVSlideshow::ORVSlideshow(const ORVSlideshow& source) : ORVHotSpot(source) {}

BOOL ORVSlideshow::FolderMode() {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  return p && (p->flags & kFolderMode) ? TRUE : FALSE;
}

BOOL ORVSlideshow::Shuffled() {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  return p && (p->flags & kShuffled) ? TRUE : FALSE;
}

int32_t ORVSlideshow::EntryOfCurrent() { return FolderMode() ? 0 : currentSlide; }

BOOL ORVSlideshow::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  // An action meant for another object is left unhandled. The slide verbs below answer TRUE even
  // when they change nothing, such as a step refused at the last slide.
  if (!action || !(action->target == code)) return FALSE;
  auto* numbered = dynamic_cast<ORVFrameStreamObjectAction*>(action);
  // A verb that should carry a slide number but does not names no slide.
  const int32_t number = numbered ? numbered->number : -1;
  switch (action->actionCode) {
    case orv::action::kPlay: Play(); return TRUE;
    case orv::action::kStop: Stop(); return TRUE;
    case orv::action::kPause: Pause(); return TRUE;
    // Resuming passes the slide already current, so PlayFrom changes no picture and gives that
    // slide its full time again.
    case orv::action::kResume: PlayFrom(currentSlide); return TRUE;
    case orv::action::kNextSlide:
    case orv::action::kPreviousSlide:
      // While playing, the tick ShowCurrent posts replaces the one queued
      // for the slide left, which would cut the new one short.
      if (Step(action->actionCode == orv::action::kPreviousSlide)) ShowCurrent();
      return TRUE;
    case orv::action::kLastSlide: ShowSlide(slideTotal - 1); return TRUE;
    case orv::action::kFirstSlide: ShowSlide(0); return TRUE;
    case orv::action::kShowSlide: ShowSlide(number); return TRUE;
    // The -1 of a missing number acts differently in the two verbs: ShowSlide ignores it, while
    // PlayFrom starts at slide 0.
    case orv::action::kPlayFromSlide: PlayFrom(number); return TRUE;
    case orv::action::kSlideTick: {
      auto* tick = dynamic_cast<ORVSlideshowTickObjectAction*>(action);
      Tick(tick ? tick->sequence : awaitedTick);
      return TRUE;
    }
    default: return ORVHotSpot::ReceiveAction(action, context);
  }
}

void ORVSlideshow::Attach(ORVPageInstance* instance, int32_t visibleArgument) {
  ORVHotSpot::Attach(instance, visibleArgument);
  currentSlide = 0;
  loopCounter = 0;
  DropAwaitedTick();
  lastShown = -1;
  nothingChangedYet = 1;
  ORVSlideshowProperties* p = GetSlideshowProperties();
  // The total must be known before the shuffle order is sized. In folder mode it is the number of
  // files found, whatever the record's slide count.
  if (FolderMode()) {
    ListFolderImages();
    slideTotal = static_cast<int32_t>(std::min<size_t>(folderPictures.size(), INT32_MAX));
  } else {
    slideTotal = p ? p->GetSlideCount() : 0;
  }
  order.SetCount(slideTotal);
  playing = 0;
}

void ORVSlideshow::Detach(int32_t flag) {
  ORVHotSpot::Detach(flag);
  ReleaseImage();
}

void ORVSlideshow::StartsItself() {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (!p || !(p->flags & kStartsItself) || slideTotal <= 0 || !InInteractiveView() || !visible) return;
  // Making the shuffled slide current first means PlayFrom finds it already in place and only
  // starts its time, without running a change effect from slide 0.
  if (Shuffled()) currentSlide = order.Current();
  Play();
}

void ORVSlideshow::Start() {
  // Before the graphical start: a show effect it starts must not be taken
  // for a slide change and deleted.
  StartsItself();
  ORVHotSpot::Start();
}

void ORVSlideshow::OnShowFinished() {
  ORVHotSpot::OnShowFinished();
  StartsItself();
}

void ORVSlideshow::Hide(int32_t depth) {
  ReleaseImage();
  ORVHotSpot::Hide(depth);
}

// ---- playing

void ORVSlideshow::Play() {
  if (slideTotal <= 0) return;
  // Tested before PlayFrom sets playing, so a Play during a running show sends no second start
  // signal.
  if (!playing) SendSyncStarted();
  PlayFrom(Shuffled() ? order.Current() : 0);
}

void ORVSlideshow::PlayFrom(int32_t slide) {
  if (playing || slideTotal <= 0) return;
  if (slide < 0 || slide >= slideTotal) slide = 0;
  playing = 1;
  // For a new slide, ShowCurrent posts the tick because playing is already set. The other branch
  // has to post its own, or the show would never move on.
  if (slide != currentSlide) {
    currentSlide = slide;
    nothingChangedYet = 0;
    ShowCurrent();
  } else {
    // Already on screen: it stays for its time from now.
    PostTick(SlideTime(EntryOfCurrent()));
  }
}

void ORVSlideshow::Stop() {
  if (!playing) return;
  playing = 0;
  SendSyncStopped();
  DropAwaitedTick();
}

// Unlike Stop, this sends no sync signal. currentSlide is kept, which is where a later resume goes
// on.
void ORVSlideshow::Pause() {
  playing = 0;
  DropAwaitedTick();
}

void ORVSlideshow::ShowSlide(int32_t slide) {
  if (slide < 0 || slide >= slideTotal) return;
  nothingChangedYet = 0;
  currentSlide = slide;
  // While playing, the slide gets a tick of its own in place of the one queued.
  ShowCurrent();
}

void ORVSlideshow::Tick(int32_t sequence) {
  // The test for -1 matters for a tick without a number: ReceiveAction passes it as the awaited
  // one, which would match -1 in a paused or stopped show and start it moving.
  if (sequence != awaitedTick || awaitedTick == -1) return;
  DropAwaitedTick();
  if (slideTotal <= 0) return;
  // The slide's time is up but its effect still runs, so the step is put off and tried again after
  // 55 ms, as often as needed.
  if (transition && !IsFinished(transition)) {
    PostTick(kEffectWaitMs);
    return;
  }
  // Stop clears playing before ShowCurrent runs, so no further tick is posted once the last pass
  // is over.
  if (!Step(FALSE)) Stop();
  ShowCurrent();
}

BOOL ORVSlideshow::LoopCheck() {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  const int32_t before = loopCounter;
  // An endless show counts on without wrapping round to negative.
  if (loopCounter < INT32_MAX) ++loopCounter;
  const int32_t loops = p ? p->loops : 0;
  // The count before this wrap is compared. With loops at 2, wraps see 0, 1 and 2: the first two
  // are allowed and the third refused, giving three passes in all.
  return loops == kEndless || before < loops ? TRUE : FALSE;
}

BOOL ORVSlideshow::Step(BOOL backward) {
  if (slideTotal <= 0) return FALSE;
  const int32_t last = slideTotal - 1;
  if (Shuffled()) {
    // The shuffled order wraps by its position, not by the slide number, so slide 0 may well be
    // the last of a pass. LoopCheck is asked only at an end, since each call uses up a wrap.
    const int32_t position = order.GetPosition();
    if (!backward) {
      if (position >= last && !LoopCheck()) return FALSE;
      currentSlide = order.Next();
    } else {
      if (position <= 0 && !LoopCheck()) return FALSE;
      currentSlide = order.Previous();
    }
  } else if (!backward) {
    if (currentSlide < last) {
      ++currentSlide;
    } else {
      if (!LoopCheck()) return FALSE;
      currentSlide = 0;
    }
  } else {
    if (currentSlide > 0) {
      --currentSlide;
    } else {
      if (!LoopCheck()) return FALSE;
      currentSlide = last;
    }
  }
  nothingChangedYet = 0;
  return TRUE;
}

void ORVSlideshow::PostTick(uint32_t delayMs) {
  if (!gORVApp) return;
  // Numbers start at 0 and return to 0 after INT32_MAX, so a real tick never carries -1, the mark
  // for none awaited.
  lastTickSequence = lastTickSequence == INT32_MAX ? 0 : lastTickSequence + 1;
  awaitedTick = lastTickSequence;
  auto* tick = new ORVSlideshowTickObjectAction;
  tick->sequence = awaitedTick;
  tick->target = code;
  tick->viewCode = viewCode;
  tick->pageCode = pageCode;
  gORVApp->PostAction(delayMs, tick, nullptr);
}

uint32_t ORVSlideshow::SlideTime(int32_t entry) {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  const int32_t duration = p ? p->GetDuration(entry) : 0;
  return std::max<uint32_t>(orv::ClampDelayMs(duration), kShortestSlideMs);
}

ORVDrawingSurface* ORVSlideshow::SlotSurface(int32_t slot) {
  // The conversion surface comes first, as it holds the picture as shown when the slot has one.
  if (conversionSurfaces[slot]) return conversionSurfaces[slot];
  return surfaces[slot];
}

void ORVSlideshow::ShowCurrent() {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (!p || slideTotal <= 0) return;
  const int32_t entry = EntryOfCurrent();
  // A slide already brought in skips the effect and the redraw but still gets a new tick below, so
  // showing the same slide again while playing restarts its time.
  if (currentSlide != lastShown) {
    // The old transition goes before the slots swap, since the slot it was bringing in now becomes
    // the outgoing one.
    DeleteTransition();
    const ORVFXManager::FXParams* effect = p->GetEffect(entry);
    ORVRunView* runView = GetRunView();
    ORVFX* viewEffect = effect && p->fullScreenEffect && runView ? runView->CreateObjectTransition(*effect) : nullptr;
    if (viewEffect) {
      // The new slide is drawn into the page first, then the view brings
      // that part of the page onto the window.
      Invalidate();
      runView->RunTransition(viewEffect, screenRect, FALSE, FALSE);
      const ORVViewEffectOps& ops = ORVRunView::GetEffectOps();
      if (ops.destroy) ops.destroy(viewEffect);
    } else {
      // With pairIndex at 0 the new slide goes to slot 1, and 1 - pairIndex then names slot 0, the
      // outgoing picture. Before any change there is no outgoing picture and the effect gets null.
      pairIndex = 1 - pairIndex;
      if (effect) transition = MakeOwnTransition(*effect, FALSE, nothingChangedYet ? nullptr : SlotSurface(1 - pairIndex));
      Invalidate();
    }
    lastShown = currentSlide;
  }
  if (playing) PostTick(SlideTime(entry));
}

// ---- pictures

ORVResourceObject* ORVSlideshow::SlideResource(const ORVObjectCode& slide) {
  if (slide.IsNotSet()) return nullptr;
  return dynamic_cast<ORVResourceObject*>(FindChildByCode(slide, TRUE));
}

void ORVSlideshow::LoadSlideImage() {
  ReleaseImage();
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (!p || currentSlide < 0 || currentSlide >= slideTotal) return;
  if (FolderMode()) {
    ORVResourceManager* manager = gORVApp ? gORVApp->GetResourceManager() : nullptr;
    if (!manager || size_t(currentSlide) >= folderPictures.size()) return;
    ORVExternalResourceIdentifier picture;
    picture.fileName = folderPictures[size_t(currentSlide)].c_str();
    picture.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    picture.resourceType = ORVResourceManager::TypeFromFileName(picture.fileName.CStr());
    const int32_t id = manager->GetExternalResource(picture, 0, 0, -1);
    if (id == 0) return;
    // The page's resources go when the page does.
    manager->AddResourceUser(id, pageCode);
    image = CreateImage(id, picture.resourceType, p->imageDrawParams, rect);
  } else {
    ORVResourceObject* resource = SlideResource(p->GetSlide(currentSlide));
    if (!resource) return;
    // The resource is acquired only if the object does not hold one yet, so later drawings of the
    // same slide use it again.
    if (resource->GetResource() == 0) resource->AcquireResource(0);
    image = CreateImage(resource, p->imageDrawParams, rect);
  }
  imageOwned = image ? 1 : 0;
}

void ORVSlideshow::ListFolderImages() {
  folderPictures.clear();
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (!p || p->GetSlideCount() <= 0) return;
  // In folder mode the first slide's code names the object that holds the search pattern, not a
  // picture.
  auto* pattern = dynamic_cast<ORVExternalResourceObject*>(FindChildByCode(p->GetSlide(0), TRUE));
  if (!pattern) return;
  KZString path;
  pattern->ResolvePath(path);
  if (path.Length() == 0 || HasParentStep(path.CStr())) return;
  const std::string prefix = FolderOf(path.CStr());
  struct _finddata_t found;
  const intptr_t search = _findfirst(path.CStr(), &found);
  if (search == -1) return;
  do {
    if (found.attrib & _A_SUBDIR) continue;
    const std::string name = found.name;
    // The search returns bare names that are joined to the folder below, so a name with a
    // separator, or a dot entry, could lead outside it.
    if (name.find_first_of("\\/") != std::string::npos || name == "." || name == "..") continue;
    if (!IsPictureType(ORVResourceManager::TypeFromFileName(found.name))) continue;
    const std::string full = prefix + name;
    // Devices and pipes named like pictures are never opened.
    if (IsRegularFile(full)) folderPictures.push_back(full);
  } while (_findnext(search, &found) == 0);
  _findclose(search);
}

// ---- drawing

void ORVSlideshow::CreateSurfaces(ORVView* forView) {
  // The base method works on the slot pairIndex names, so it is pointed at each slot in turn and
  // then put back, leaving the slide on screen current.
  const int32_t kept = pairIndex;
  for (int32_t slot = 0; slot < 2; ++slot) {
    pairIndex = slot;
    ORVHotSpot::CreateSurfaces(forView);
  }
  pairIndex = kept;
  UpdateSurfaceRect();
}

void ORVSlideshow::DrawImage(const ORVRect& clip, ORVDrawContext* context) {
  // A picture that was loaded before this call stays loaded; only one loaded here is released at
  // the end.
  const bool loadedHere = image == nullptr;
  if (loadedHere) LoadSlideImage();
  // A slide without a picture leaves its area see-through.
  if (context) context->MaskRectTransparent(clip);
  // Without a slide picture the graphical draw would load the record's own.
  if (image) ORVHotSpot::DrawImage(clip, context);
  if (loadedHere) ReleaseImage();
}

BOOL ORVSlideshow::IsWidthStretchable() {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (slideTotal == 0 || !p) return TRUE;
  return p->imageDrawParams.drawMode != ORVImageDrawParams::kOwnSize ? TRUE : FALSE;
}

BOOL ORVSlideshow::IsHeightStretchable() { return IsWidthStretchable(); }

BOOL ORVSlideshow::IsEmpty(BOOL deep) {
  ORVSlideshowProperties* p = GetSlideshowProperties();
  // The base is asked without its children, so that they count only when deep is set.
  if (!ORVHotSpot::IsEmpty(FALSE) || (p && p->GetSlideCount() > 0)) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

BOOL ORVSlideshow::SupportsDepth(int32_t bitsPerPixel) {
  // Only 8-bit displays are checked. One slide of the image or other type is enough to refuse,
  // while metafile slides do not stand in the way.
  if (bitsPerPixel != 8) return TRUE;
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (!p) return TRUE;
  for (const ORVObjectCode& slide : p->slides) {
    ORVResourceObject* resource = SlideResource(slide);
    const int32_t type = resource ? resource->GetResourceType() : 0;
    if (type == orv::restype::kOther || type == orv::restype::kImage) return FALSE;
  }
  return TRUE;
}

void ORVSlideshow::ComputeFlags() {
  ORVHotSpot::ComputeFlags();
  constexpr uint32_t kSeeThroughMasked = ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask;
  if (slideTotal == 0) {
    // A show without slides is see-through but needs no mask, as it has no picture to cut out.
    flags.bits |= ORVDrawFlags::kSeeThrough;
    return;
  }
  ORVSlideshowProperties* p = GetSlideshowProperties();
  if (!p) return;
  const ORVImageDrawParams& params = p->imageDrawParams;
  // Any of these settings can leave part of the area uncovered by the picture, so what lies behind
  // must be drawn first.
  if (params.transparency != ORVImageDrawParams::kOpaque || params.drawMode != ORVImageDrawParams::kIntoTarget ||
      params.keepAspect)
    flags.bits |= kSeeThroughMasked;
  for (const ORVObjectCode& slide : p->slides) {
    ORVResourceObject* resource = SlideResource(slide);
    const int32_t type = resource ? resource->GetResourceType() : 0;
    if (type == orv::restype::kOther || type == orv::restype::kWindowsMetafile ||
        type == orv::restype::kEnhancedMetafile)
      flags.bits |= kSeeThroughMasked;
  }
  for (int32_t i = 0; i < p->GetSlideCount(); ++i)
    if (p->GetEffect(i)) flags.bits |= ORVDrawFlags::kShowHideEffect;
}

// ---- the player's slide show

ORVPlayerSlideshow::ORVPlayerSlideshow(const ORVPlayerSlideshow& source) : ORVSlideshow(source) {
  // CopyFrom is needed because the record's effects cannot be copied member by member.
  properties.CopyFrom(source.properties);
}

void ORVPlayerSlideshow::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 8, 0, 1, 1);
  // The record and the children are both read inside the show's own folder, the record first, and
  // the folder is closed only after the last child.
  properties.Read(file);
  ReadChildren(file);
  scope.Close();
}

ORVObject* ORVPlayerSlideshow::Clone() const { return new ORVPlayerSlideshow(*this); }
