/*
 * Moves the controller's graphical parent along a timed path or bounces it inside a rectangle.
 * Attach finds the object, StartAnimation sets up the state for the movement's type and runs the
 * first Update, and further updates each take one step until the path ends, the bounce reaches its
 * limit or StopAnimation is called. Fly-in and fly-out build a two-point path first and then run
 * like a stored one. Places are worked out from the time since startTime, not added up step by
 * step, so a late update skips ahead and does not slow the movement.
 */
#include "objects/animation_controller.h"

#include <cmath>

#include "objects/frame.h"
#include "objects/graphical_object.h"
#include "orvfile/file.h"
#include "orvfile/record_reader.h"
#include "platform/mm/mm.h"
#include "runtime/page.h"
#include "runtime/page_instance.h"
#include "runtime/time.h"

namespace {

// Serves as startTime until a step has taken the real one, and as the due time when nothing runs.
constexpr uint32_t kNotYet = 0xFFFFFFFF;
// Degrees to radians as the stored movements were made with: slightly
// below pi/180, so 90 and 270 degrees stay short of tan's poles.
constexpr double kRadiansPerDegree = 0.017453292516666667;

// Truncates toward zero into [low, high]; NaN gives low. Values past the
// ends never reach the conversion, whose result would be undefined.
int32_t TruncateWithin(double v, int64_t low, int64_t high) {
  // Written as a negation because a comparison with NaN is false, which sends NaN down this branch
  // too.
  if (!(v >= double(low))) return ClampToInt32(low);
  if (v > double(high)) return ClampToInt32(high);
  return ClampToInt32(static_cast<int64_t>(v));
}

}  // namespace

// ---- the path

ORVAnimationController::ORVAnimationPath::Position ORVAnimationController::ORVAnimationPath::Lookup(
    uint32_t t) const {
  // Each entry's duration is the time taken to reach it from the one before; the first entry is
  // only the starting place and its duration is not used. From (0, 0) to (100, 50) in 1000 ms, t =
  // 250 gives x = 100 * 250 / 1000 = 25 and y = 12.
  if (entries.empty()) return {0, 0, false};
  const Entry* previous = &entries[0];
  int64_t remaining = t;
  for (size_t i = 1; i < entries.size(); ++i) {
    const Entry& next = entries[i];
    if (next.duration >= remaining) {
      const int64_t d = next.duration;
      Position p{next.x, next.y, true};
      // A segment of no duration jumps to its end point, with no division by zero.
      if (d != 0) {
        // Products in 64 bits: deltas past 32767 times t would overflow.
        p.x = ClampToInt32((int64_t(next.x) - previous->x) * remaining / d + previous->x);
        p.y = ClampToInt32((int64_t(next.y) - previous->y) * remaining / d + previous->y);
      }
      // Only the last point, reached exactly on time, ends the path; reaching an inner point does
      // not.
      p.goesOn = !(i + 1 == entries.size() && remaining == d);
      return p;
    }
    remaining -= next.duration;
    previous = &next;
  }
  return {entries.back().x, entries.back().y, false};
}

// ---- the property record

void ORVAnimationController::ORVAnimationControllerProperties::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(ORVObjectCode(0, 0, 0), 8, 0, 1, 1);
  ORVObject::ORVObjectObjectProperties::Read(file);
  ORVRecordReader reader(file);
  path.Clear();
  // Point by point, never sized by the count: a count that lies ends at the
  // end of the record.
  const uint32_t count = reader.U32Or(0);
  for (uint32_t i = 0; i < count && !reader.Ended(); ++i) {
    ORVAnimationPath::Entry e{};
    e.x = reader.I32();
    e.y = reader.I32();
    e.duration = reader.U16();
    e.value = reader.U16();
    // A point cut short by the end of the record is dropped whole.
    if (reader.Overrun()) break;
    path.Append(e);
  }
  // These reads follow the record's layout, so their order and widths must stay: both angles come
  // before the reversal limit, and both durations after it.
  type = reader.U8();
  speed = reader.I16();
  flyInAngle = reader.I16();
  flyOutAngle = reader.I16();
  reversalLimit = reader.I16();
  flyInDuration = reader.U16();
  flyOutDuration = reader.U16();
  reader.Require();
  scope.Close();
}

void ORVAnimationController::ORVAnimationControllerProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVAnimationControllerProperties*>(&other);
  // A source of another class changes nothing, not even the base properties.
  if (!source || source == this) return;
  path = source->path;
  type = source->type;
  speed = source->speed;
  flyInAngle = source->flyInAngle;
  flyInDuration = source->flyInDuration;
  flyOutAngle = source->flyOutAngle;
  flyOutDuration = source->flyOutDuration;
  reversalLimit = source->reversalLimit;
  ORVObject::ORVObjectObjectProperties::CopyFrom(other);
}

// ---- the controller

ORVAnimationController::ORVAnimationController(uint32_t classId, int32_t number) : ORVObject(classId, number) {}

// Only the base object and the update controller carry over. The moved object, the page instance
// and the running state belong to one attachment and are set by Attach.
ORVAnimationController::ORVAnimationController(const ORVAnimationController& source)
    : ORVObject(source), ORVUpdateTarget(source.GetController()) {}

ORVAnimationController::~ORVAnimationController() = default;

void ORVAnimationController::Attach(ORVPageInstance* instance, int32_t flag) {
  ORVObject::Attach(instance, flag);
  pageInstance = instance;
  running = false;
  // Null when the parent is not graphical; StartAnimation then does nothing.
  movedObject = dynamic_cast<ORVGraphicalObject*>(GetParent());
}

void ORVAnimationController::Detach(int32_t flag) {
  running = false;
  // The instance may go with the view: a later start must not reach it.
  pageInstance = nullptr;
  ORVObject::Detach(flag);
}

// Walks up from the moved object to the nearest page, page instance copy or frame. At a page
// instance copy both pointers stay null, and GetBounds goes on to the page instance. The moved
// object must not be null here.
void ORVAnimationController::FindContext() {
  frame = nullptr;
  page = nullptr;
  for (ORVRecursiveObjectContainer* c = movedObject->GetParent(); c; c = c->GetParent()) {
    if (auto* p = dynamic_cast<ORVPage*>(c)) {
      page = p;
      return;
    }
    if (dynamic_cast<ORVPageInstanceCopy*>(c)) return;
    if (auto* f = dynamic_cast<ORVFrame*>(c)) {
      frame = f;
      return;
    }
  }
}

ORVRect ORVAnimationController::GetBounds() const {
  if (frame) return frame->GetRect();
  if (pageInstance) {
    // The laid-out rectangle, which the objects' rectangles follow, once
    // the instance has one.
    const ORVRect& laidOut = pageInstance->GetLayoutRect();
    if (laidOut.right >= laidOut.left && laidOut.bottom >= laidOut.top) return laidOut;
    return pageInstance->GetPageRect();
  }
  if (page) return page->GetPageRect();
  // With nothing to measure, right and bottom lie below left and top, the shape that the test
  // above turns down.
  return ORVRect(0, 0, -1, -1);
}

// Only a frame shifts path points; elsewhere they are used as they stand.
ORVPoint ORVAnimationController::FrameOrigin() const {
  if (!frame) return ORVPoint(0, 0);
  ORVRect r = frame->GetRect();
  return ORVPoint(r.left, r.top);
}

void ORVAnimationController::StartAnimation() {
  // Nothing to move without a graphical parent.
  if (!movedObject) return;
  ORVAnimationControllerProperties* p = GetAnimationProperties();
  if (!p) return;
  movedObject->SetAnimationController(this);
  ScheduleIn(0);
  startTime = kNotYet;
  running = true;
  // Must come before the switch, since FrameOrigin and GetBounds depend on the frame and page
  // found here.
  FindContext();
  switch (p->type) {
    case kBounce:
    case kVerticalBounce:
    case kHorizontalBounce: {
      const ORVPoint origin = FrameOrigin();
      baseRect = movedObject->GetRect().MovedBy(-int64_t(origin.x), -int64_t(origin.y));
      dx = dy = p->speed;
      reversals = 0;
      break;
    }
    case kFlyIn:
      BuildFlyPath(*p, true);
      break;
    case kFlyOut:
      BuildFlyPath(*p, false);
      break;
    default:
      break;
  }
  uint32_t due = kNotYet;
  // The first step is taken at once, so the object is placed without waiting for the controller.
  // The due time is dropped because ScheduleIn has already asked for the next update.
  Update(&due);
}

void ORVAnimationController::StopAnimation() {
  if (movedObject) movedObject->AnimationStopped(this);
  // The next Update sees this flag and answers that no more are due.
  running = false;
}

void ORVAnimationController::Update(uint32_t* due) {
  ORVAnimationControllerProperties* p = GetAnimationProperties();
  if (!running || !movedObject || !p) {
    *due = kNotYet;
    return;
  }
  const uint32_t now = timeGetTime();
  switch (p->type) {
    case kBounce:
      StepBounce(now);
      break;
    case kVerticalBounce:
      StepAxisBounce(now, true);
      break;
    case kHorizontalBounce:
      StepAxisBounce(now, false);
      break;
    // Stored paths and both fly movements end up here.
    default:
      StepPath(now);
      break;
  }
  // Due again at once. The update controller orders times by their signed
  // distance, so a literal 0 would lie in the future for half the clock.
  *due = orv::DueIn(now, 0);
}

// Finds where a ray from the centre meets the rectangle, with angles in degrees clockwise from
// straight up. The top or bottom side is tried first, and the right or left side only when that
// point falls beyond the corners. For a rectangle from (0, 0) to (200, 100) with centre (100, 50),
// 45 degrees gives (149, 0): the tangent is just under 1, so x falls just short of 150 and is
// truncated.
ORVPoint ORVAnimationController::EdgePoint(const ORVRect& edge, const ORVPoint& centre, double angle) {
  const double a = angle * kRadiansPerDegree;
  const double cx = centre.x, cy = centre.y;
  double x, y;
  if (angle <= 90 || angle >= 270) {
    y = edge.top;
    x = cx - std::tan(a) * (edge.top - cy);
  } else {
    y = edge.bottom;
    x = cx + std::tan(a) * (cy - edge.bottom);
  }
  // Near the poles tan is in the billions: anything left of the edge or
  // past it keeps failing the test below without an out-of-range
  // conversion.
  const int32_t ix = TruncateWithin(x, int64_t(edge.left) - 1, edge.right);
  if (edge.left <= ix && ix < edge.right) return ORVPoint(ix, TruncateWithin(y, INT32_MIN, INT32_MAX));
  // In the same rectangle 90 degrees pins x to 200, which fails the test above; then y = 50 +
  // tan(0) * 100 = 50, and the point is (200, 50).
  if (angle < 180) {
    y = cy + std::tan((angle - 90) * kRadiansPerDegree) * (double(edge.right) - cx);
    return ORVPoint(edge.right, TruncateWithin(y, INT32_MIN, INT32_MAX));
  }
  y = cy + std::tan((angle - 270) * kRadiansPerDegree) * (double(edge.left) - cx);
  return ORVPoint(edge.left, TruncateWithin(y, INT32_MIN, INT32_MAX));
}

void ORVAnimationController::BuildFlyPath(ORVAnimationControllerProperties& p, bool flyIn) {
  p.path.Clear();
  const ORVRect bounds = GetBounds();
  const ORVRect r = movedObject->GetRect();
  const ORVRect m = r.MovedBy(-int64_t(bounds.left), -int64_t(bounds.top));
  const ORVPoint centre(ClampToInt32(m.left + m.ExactWidth() / 2), ClampToInt32(m.top + m.ExactHeight() / 2));
  const int64_t halfWidth = r.ExactWidth() / 2, halfHeight = r.ExactHeight() / 2;
  // The bounds grown by half the object's size on each side, so that an object centred on this
  // edge lies just outside them. A 40 by 20 object in 200 by 100 bounds gives (-20, -10) to (220,
  // 110).
  const ORVRect e(ClampToInt32(-halfWidth), ClampToInt32(-halfHeight), ClampToInt32(bounds.ExactWidth() + halfWidth),
                  ClampToInt32(bounds.ExactHeight() + halfHeight));
  const ORVPoint edge = EdgePoint(e, centre, flyIn ? p.flyInAngle : p.flyOutAngle);
  if (flyIn) {
    p.path.Append({edge.x, edge.y, 0, 255});
    // With a duration of 0, Lookup reports the end on the first step, and StepPath puts the object
    // straight on its place.
    p.path.Append({centre.x, centre.y, p.flyInDuration, 255});
  } else {
    p.path.Append({centre.x, centre.y, 0, 255});
    p.path.Append({edge.x, edge.y, p.flyOutDuration, 255});
  }
}

void ORVAnimationController::StepPath(uint32_t now) {
  ORVAnimationControllerProperties* p = GetAnimationProperties();
  const ORVPoint origin = FrameOrigin();
  uint32_t elapsed = 0;
  // The first step records the rectangle relative to the frame and looks up time 0. The later
  // steps keep its size and add the frame's current origin, so the path follows a frame that
  // moves.
  if (startTime == kNotYet)
    savedRect = movedObject->GetRect().MovedBy(-int64_t(origin.x), -int64_t(origin.y));
  else
    elapsed = now - startTime;
  const ORVAnimationPath::Position at = p->path.Lookup(elapsed);
  if (at.goesOn) {
    const int64_t w = savedRect.ExactWidth(), h = savedRect.ExactHeight();
    // The path gives the centre. An odd size puts its extra pixel on the right and bottom: a width
    // of 5 around x = 10 runs from 8 to 13.
    const ORVRect placed(ClampToInt32(at.x - w / 2 + origin.x), ClampToInt32(at.y - h / 2 + origin.y),
                         ClampToInt32(at.x + w / 2 + w % 2 + origin.x), ClampToInt32(at.y + h / 2 + h % 2 + origin.y));
    movedObject->SetRect(placed);
    if (startTime == kNotYet) startTime = now;
    return;
  }
  // A flown-in object ends exactly on its place.
  if (p->type == kFlyIn) movedObject->SetRect(savedRect.MovedBy(origin.x, origin.y));
  // A path other than a fly-in leaves the object where the last step put it.
  StopAnimation();
}

void ORVAnimationController::StepBounce(uint32_t now) {
  ORVAnimationControllerProperties* p = GetAnimationProperties();
  if (startTime == kNotYet) {
    startTime = now;
    savedRect = movedObject->GetRect();
  }
  // The unsigned difference stays right when the millisecond clock wraps. Speed is in pixels per
  // 10 ms, so speed 3 after 250 ms has moved 25 * 3 = 75 pixels from baseRect on each axis.
  const int64_t n = (now - startTime) / 10;
  const ORVRect bounds = GetBounds();
  ORVRect r = baseRect.MovedBy(bounds.left + n * dx, bounds.top + n * dy);
  // A step that overshoots is pushed back to the edge, so the object touches it before it turns.
  if (r.left < bounds.left) r = r.MovedBy(int64_t(bounds.left) - r.left, 0);
  if (r.right > bounds.right) r = r.MovedBy(int64_t(bounds.right) - r.right, 0);
  if (r.top < bounds.top) r = r.MovedBy(0, int64_t(bounds.top) - r.top);
  if (r.bottom > bounds.bottom) r = r.MovedBy(0, int64_t(bounds.bottom) - r.bottom);
  const ORVRect before = movedObject->GetRect();
  movedObject->SetRect(r);
  // An object that has not moved cannot have newly reached an edge, so the turn and the limit are
  // not tested.
  if (r == before) return;
  bool turned = false;
  // The sign test keeps an object still touching the edge from turning straight back. Hitting a
  // corner counts as two reversals.
  if (r.left <= bounds.left && dx < 0) dx = -dx, ++reversals, turned = true;
  if (r.right >= bounds.right && dx > 0) dx = -dx, ++reversals, turned = true;
  if (r.top <= bounds.top && dy < 0) dy = -dy, ++reversals, turned = true;
  if (r.bottom >= bounds.bottom && dy > 0) dy = -dy, ++reversals, turned = true;
  if (turned) {
    // Each leg starts afresh from the turning place; otherwise the new direction would be applied
    // to the time of the old leg as well.
    baseRect = r.MovedBy(-int64_t(bounds.left), -int64_t(bounds.top));
    startTime = now;
  }
  // The moved object is told, so a bounce used to show or hide it ends.
  if (p->reversalLimit >= 0 && reversals >= p->reversalLimit) StopAnimation();
}

void ORVAnimationController::StepAxisBounce(uint32_t now, bool vertical) {
  ORVAnimationControllerProperties* p = GetAnimationProperties();
  if (startTime == kNotYet) {
    settling = false;
    startTime = now;
    savedRect = movedObject->GetRect();
  }
  const int64_t n = (now - startTime) / 10;
  const ORVRect bounds = GetBounds();
  // A reference, so that the turn below changes dx or dy itself for the later steps.
  int32_t& speed = vertical ? dy : dx;
  ORVRect r = vertical ? baseRect.MovedBy(bounds.left, bounds.top + n * speed)
                       : baseRect.MovedBy(bounds.left + n * speed, bounds.top);
  if (!vertical) {
    if (r.left < bounds.left) r = r.MovedBy(int64_t(bounds.left) - r.left, 0);
    if (r.right > bounds.right) r = r.MovedBy(int64_t(bounds.right) - r.right, 0);
  }
  if (r.top < bounds.top) r = r.MovedBy(0, int64_t(bounds.top) - r.top);
  if (r.bottom > bounds.bottom) r = r.MovedBy(0, int64_t(bounds.bottom) - r.bottom);

  const int32_t position = vertical ? r.top : r.left;
  const int32_t saved = vertical ? savedRect.top : savedRect.left;
  // Once settling, the object travels on until it has passed its starting place and is then set
  // exactly on it. With a saved top of 50 and speed -3, tops of 53 and 50 go on, and 47 puts it
  // back on 50 and stops.
  if (settling && ((speed >= 0 && position > saved) || (speed < 0 && position < saved))) {
    movedObject->SetRect(savedRect);
    StopAnimation();
  } else {
    movedObject->SetRect(r);
  }
  const int32_t low = vertical ? r.top : r.left, high = vertical ? r.bottom : r.right;
  const int32_t lowEdge = vertical ? bounds.top : bounds.left, highEdge = vertical ? bounds.bottom : bounds.right;
  bool turned = false;
  if (low <= lowEdge && speed < 0) speed = -speed, ++reversals, turned = true;
  if (high >= highEdge && speed > 0) speed = -speed, ++reversals, turned = true;
  if (turned) {
    baseRect = r.MovedBy(-int64_t(bounds.left), -int64_t(bounds.top));
    startTime = now;
  }
  // Reaching the limit does not stop the object here; it lets a later step bring it home. A
  // negative limit bounces without end.
  if (p->reversalLimit >= 0 && reversals >= p->reversalLimit) settling = true;
}

// ---- the player's controller

ORVPlayerAnimationController::ORVPlayerAnimationController(const ORVPlayerAnimationController& source)
    : ORVAnimationController(source) {
  // The base copy constructor does not reach this class's own record, so it is copied here.
  properties.CopyFrom(source.properties);
}

// The clone has the same settings but needs its own Attach and StartAnimation before it moves
// anything.
ORVObject* ORVPlayerAnimationController::Clone() const { return new ORVPlayerAnimationController(*this); }
