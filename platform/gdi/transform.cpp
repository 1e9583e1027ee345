// Map modes, window and viewport extents, world transforms, and the
// logical-to-device map every drawing call goes through.
#include <algorithm>
#include <cmath>

#include "platform/gdi/device_context.h"

namespace orv::gdi {

// Keeps the mapping state of a device context and turns logical coordinates into device ones and
// back. The mapping setters find the context with FindDC, change its DCState and call Remap, which
// folds origins, extents and world transform into toDevice and two flags. The conversions read
// those derived fields, so a mapping change without Remap leaves them stale. Matrices act on row
// vectors, and a.Then(b) applies a first, then b. Arc direction and miter limit are plain stored
// values with no part in the mapping.
Affine Affine::Then(const Affine& n) const {
  Affine r;
  r.m11 = m11 * n.m11 + m12 * n.m21;
  r.m12 = m11 * n.m12 + m12 * n.m22;
  r.m21 = m21 * n.m11 + m22 * n.m21;
  r.m22 = m21 * n.m12 + m22 * n.m22;
  r.dx = dx * n.m11 + dy * n.m21 + n.dx;
  r.dy = dx * n.m12 + dy * n.m22 + n.dy;
  return r;
}

// Returns false, leaving out untouched, when the determinant is zero or not finite.
bool Affine::Invert(Affine* out) const {
  double det = m11 * m22 - m12 * m21;
  if (det == 0 || !std::isfinite(det)) return false;
  Affine r;
  r.m11 = m22 / det;
  r.m12 = -m12 / det;
  r.m21 = -m21 / det;
  r.m22 = m11 / det;
  // The offset uses the inverted 2x2 part, so it comes after it. A scale of 2 with dx 10 inverts
  // to a scale of 0.5 with dx -5.
  r.dx = -(dx * r.m11 + dy * r.m21);
  r.dy = -(dx * r.m12 + dy * r.m22);
  *out = r;
  return true;
}

namespace {

int RoundCoord(double v) {
  // Only NaN differs from itself. It must go first, as std::clamp would let it through to the
  // integer cast.
  if (!(v == v)) return 0;
  // Halves go up: 2.5 gives 3 and -2.5 gives -2. The inner clamp keeps the value within int64_t
  // before ClampCoord narrows it.
  return ClampCoord(int64_t(std::floor(std::clamp(v, -1e15, 1e15) + 0.5)));
}

// The comparison is exact, so a nearly identical matrix takes the general path.
bool IsIdentity(const XFORM& x) {
  return x.eM11 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eM22 == 1 && x.eDx == 0 && x.eDy == 0;
}

Affine FromXform(const XFORM& x) { return Affine{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
// Narrowing rounds each term to float, which is why ModifyWorldTransform tests the result and not
// the double product.
XFORM ToXform(const Affine& a) {
  return XFORM{FLOAT(a.m11), FLOAT(a.m12), FLOAT(a.m21), FLOAT(a.m22), FLOAT(a.dx), FLOAT(a.dy)};
}

}  // namespace

// With offsetOnly set the map is pure integer arithmetic: x 100, window origin 20 and viewport
// origin 5 give 85. The 64-bit sum cannot overflow before it is clamped.
POINT DeviceContext::DP(int x, int y) const {
  if (state.offsetOnly)
    return POINT{ClampCoord(int64_t(x) - state.windowOrigin.x + state.viewportOrigin.x),
                 ClampCoord(int64_t(y) - state.windowOrigin.y + state.viewportOrigin.y)};
  PointD p = state.toDevice.Apply(x, y);
  return POINT{RoundCoord(p.x), RoundCoord(p.y)};
}

// The unrounded form of DP, for callers that need fractions of a pixel.
PointD DeviceContext::DPd(double x, double y) const { return state.toDevice.Apply(x, y); }

RECT DeviceContext::DRect(int l, int t, int r, int b) const {
  POINT a = DP(l, t), c = DP(r, b);
  // A negative scale swaps edges, so the corners are sorted to keep left <= right and top <=
  // bottom.
  RECT out{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  // Under rotation or shear the other two corners can lie outside the first pair, so the result
  // grows to the bounding box of all four.
  if (!state.axisAligned) {
    for (POINT p : {DP(r, t), DP(l, b)}) {
      out.left = std::min(out.left, p.x);
      out.top = std::min(out.top, p.y);
      out.right = std::max(out.right, p.x);
      out.bottom = std::max(out.bottom, p.y);
    }
  }
  return out;
}

bool DeviceContext::LP(POINT* p) const {
  // The exact reverse of the shortcut in DP: 85 goes back to 100 with the same origins.
  if (state.offsetOnly) {
    p->x = ClampCoord(int64_t(p->x) + state.windowOrigin.x - state.viewportOrigin.x);
    p->y = ClampCoord(int64_t(p->y) + state.windowOrigin.y - state.viewportOrigin.y);
    return true;
  }
  Affine inv;
  // On a map with no inverse the point keeps its old value.
  if (!state.toDevice.Invert(&inv)) return false;
  PointD q = inv.Apply(p->x, p->y);
  p->x = RoundCoord(q.x);
  p->y = RoundCoord(q.y);
  return true;
}

// The device length of one logical unit along x; rotation does not change it.
double DeviceContext::ScaleX() const { return std::hypot(state.toDevice.m11, state.toDevice.m12); }
double DeviceContext::ScaleY() const { return std::hypot(state.toDevice.m21, state.toDevice.m22); }
// The square root of the area factor, a single scale for both axes: factors of 2 and 8 give 4.
double DeviceContext::Scale() const {
  const Affine& a = state.toDevice;
  return std::sqrt(std::fabs(a.m11 * a.m22 - a.m12 * a.m21));
}

// Must run after a change to the origins, extents, graphics mode or world transform. Both window
// extents must be nonzero, as they are divisors here; ChangeExtent refuses zeros for that reason.
void DeviceContext::Remap() {
  DCState& s = state;
  Affine page;
  page.m11 = double(s.viewportExtent.cx) / s.windowExtent.cx;
  page.m22 = double(s.viewportExtent.cy) / s.windowExtent.cy;
  // Makes the window origin land on the viewport origin. With a scale of 0.5, window origin 20 and
  // viewport origin 5, dx is -5 and logical 20 maps to 5.
  page.dx = s.viewportOrigin.x - s.windowOrigin.x * page.m11;
  page.dy = s.viewportOrigin.y - s.windowOrigin.y * page.m22;
  bool identityWorld = s.graphicsMode != GM_ADVANCED || IsIdentity(s.world);
  // The world transform acts first, on logical units, and the page map then takes its result to
  // the device.
  s.toDevice = identityWorld ? page : FromXform(s.world).Then(page);
  // Equal extents, signs included, mean a scale of exactly 1, so DP and LP can skip the matrix.
  s.offsetOnly = identityWorld && s.viewportExtent.cx == s.windowExtent.cx && s.viewportExtent.cy == s.windowExtent.cy;
  s.axisAligned = s.toDevice.m12 == 0 && s.toDevice.m21 == 0;
}

}  // namespace orv::gdi

using namespace orv::gdi;

namespace {

bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// The extents of the fixed modes: so many logical units to the inch.
bool FixedExtents(const DeviceContext& dc, int mode, SIZE* window, SIZE* viewport) {
  int perInch = 0;
  switch (mode) {
    case MM_TEXT: *window = SIZE{1, 1}; *viewport = SIZE{1, 1}; return true;
    // 254 units to the inch make one unit a tenth of a millimetre. At 96 dpi, 254 units span 96
    // pixels.
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    // The scalable modes end here with both outputs unset; SetMapMode then leaves the extents
    // alone.
    default: return false;
  }
  int dpiX = dc.type == DeviceContext::Type::Device ? dc.dpiX : 96;
  int dpiY = dc.type == DeviceContext::Type::Device ? dc.dpiY : 96;
  *window = SIZE{perInch, perInch};
  *viewport = SIZE{dpiX, -dpiY};  // y up
  return true;
}

// In MM_ISOTROPIC one logical unit is as long along y as along x: the
// viewport extent of the axis with the larger unit is cut down to match.
void KeepIsotropic(DeviceContext& dc) {
  DCState& s = dc.state;
  if (s.mapMode != MM_ISOTROPIC) return;
  double dpiX = dc.type == DeviceContext::Type::Device ? dc.dpiX : 96;
  double dpiY = dc.type == DeviceContext::Type::Device ? dc.dpiY : 96;
  // Inches per logical unit on each axis. With window 100 by 100, viewport 200 by 100 and 96 dpi,
  // ux is twice uy, and the viewport width is cut to 100.
  double ux = std::fabs(double(s.viewportExtent.cx) / s.windowExtent.cx) / dpiX;
  double uy = std::fabs(double(s.viewportExtent.cy) / s.windowExtent.cy) / dpiY;
  auto shrink = [](LONG& v, double magnitude) {
    // At least 1, so that rounding cannot produce a zero extent; the sign, and with it the axis
    // direction, is kept.
    LONG m = LONG(std::clamp(std::floor(magnitude + 0.5), 1.0, 2147483647.0));
    v = v < 0 ? -m : m;
  };
  if (ux > uy) shrink(s.viewportExtent.cx, std::fabs(double(s.windowExtent.cx)) * uy * dpiX);
  else if (uy > ux) shrink(s.viewportExtent.cy, std::fabs(double(s.windowExtent.cy)) * ux * dpiY);
}

BOOL ChangePoint(HDC hdc, POINT DCState::*field, int x, int y, LPPOINT previous, bool relative) {
  DeviceContext* d = FindDC(hdc);
  if (!d) return FALSE;
  POINT& p = d->state.*field;
  // Copied out before the change, since p refers to the live state.
  if (previous) *previous = p;
  if (relative) p = POINT{ClampCoord(int64_t(p.x) + x), ClampCoord(int64_t(p.y) + y)};
  else p = POINT{x, y};
  d->Remap();
  return TRUE;
}

BOOL ReadPoint(HDC hdc, POINT DCState::*field, LPPOINT out) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !out) return FALSE;
  *out = d->state.*field;
  return TRUE;
}

// Extents change only in the two scalable modes; elsewhere the call
// succeeds and changes nothing, as the fixed modes define their own.
BOOL ChangeExtent(HDC hdc, SIZE DCState::*field, int64_t x, int64_t y, LPSIZE previous) {
  DeviceContext* d = FindDC(hdc);
  if (!d) return FALSE;
  SIZE& e = d->state.*field;
  // Filled in even when the mode is fixed or the new values are refused below.
  if (previous) *previous = e;
  if (!Scalable(d->state.mapMode)) return TRUE;
  // The parameters are 64-bit so that a scaled result too large for LONG is refused here instead
  // of wrapping.
  if (x == 0 || y == 0 || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return FALSE;
  e = SIZE{LONG(x), LONG(y)};
  // Comes before Remap because it may cut the viewport extent, even when the window extent is the
  // one being set.
  KeepIsotropic(*d);
  d->Remap();
  return TRUE;
}

BOOL ScaleExtent(HDC hdc, SIZE DCState::*field, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous) {
  DeviceContext* d = FindDC(hdc);
  if (!d || xDenom == 0 || yDenom == 0) return FALSE;
  SIZE e = d->state.*field;
  // The product is formed in 64 bits and the division drops the fraction: 3 * 1 / 2 gives 1. In a
  // scalable mode 1 * 1 / 2 gives 0, which ChangeExtent refuses.
  return ChangeExtent(hdc, field, int64_t(e.cx) * xNum / xDenom, int64_t(e.cy) * yNum / yDenom, previous);
}

}  // namespace

int SetMapMode(HDC hdc, int mode) {
  DeviceContext* d = FindDC(hdc);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = d->state.mapMode;
  SIZE window, viewport;
  // The scalable modes start from the extents in force.
  if (FixedExtents(*d, mode, &window, &viewport)) {
    d->state.windowExtent = window;
    d->state.viewportExtent = viewport;
  }
  // Set before KeepIsotropic, which looks at the mode to decide whether to act.
  d->state.mapMode = mode;
  KeepIsotropic(*d);
  d->Remap();
  return old;
}

int GetMapMode(HDC hdc) {
  DeviceContext* d = FindDC(hdc);
  return d ? d->state.mapMode : 0;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return ChangePoint(dc, &DCState::viewportOrigin, x, y, previous, false);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
  return ChangePoint(dc, &DCState::viewportOrigin, dx, dy, previous, true);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) { return ReadPoint(dc, &DCState::viewportOrigin, origin); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return ChangePoint(dc, &DCState::windowOrigin, x, y, previous, false);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
  return ChangePoint(dc, &DCState::windowOrigin, dx, dy, previous, true);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) { return ReadPoint(dc, &DCState::windowOrigin, origin); }

BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous) {
  return ChangeExtent(dc, &DCState::viewportExtent, x, y, previous);
}
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous) {
  return ChangeExtent(dc, &DCState::windowExtent, x, y, previous);
}
BOOL ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous) {
  return ScaleExtent(dc, &DCState::viewportExtent, xNum, xDenom, yNum, yDenom, previous);
}
BOOL ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous) {
  return ScaleExtent(dc, &DCState::windowExtent, xNum, xDenom, yNum, yDenom, previous);
}
// In MM_ISOTROPIC this can differ from the extent last set, as KeepIsotropic may have cut it.
BOOL GetViewportExtEx(HDC hdc, LPSIZE extent) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !extent) return FALSE;
  *extent = d->state.viewportExtent;
  return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE extent) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !extent) return FALSE;
  *extent = d->state.windowExtent;
  return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  DeviceContext* d = FindDC(hdc);
  // A null array is accepted when there is nothing to convert.
  if (!d || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = d->DP(points[i].x, points[i].y);
  return TRUE;
}

// Whether the map can be inverted depends on the context and not on the point, so a failure comes
// at the first point, before any is changed.
BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  DeviceContext* d = FindDC(hdc);
  if (!d || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i)
    if (!d->LP(&points[i])) return FALSE;
  return TRUE;
}

int SetGraphicsMode(HDC hdc, int mode) {
  DeviceContext* d = FindDC(hdc);
  if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  // Back to the compatible mode only once the world transform is undone.
  if (mode == GM_COMPATIBLE && !IsIdentity(d->state.world)) return 0;
  int old = d->state.graphicsMode;
  d->state.graphicsMode = mode;
  // The mode decides whether Remap takes the world transform into account.
  d->Remap();
  return old;
}

int GetGraphicsMode(HDC hdc) {
  DeviceContext* d = FindDC(hdc);
  return d ? d->state.graphicsMode : 0;
}

namespace {
bool Usable(const XFORM& x) {
  for (float v : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy})
    if (!std::isfinite(v)) return false;
  // Computed in double, as the product of two small floats could underflow to zero. A zero
  // determinant would leave LP without an inverse.
  return double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21 != 0;
}
}  // namespace

BOOL SetWorldTransform(HDC hdc, const XFORM* xform) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !xform || d->state.graphicsMode != GM_ADVANCED || !Usable(*xform)) return FALSE;
  d->state.world = *xform;
  d->Remap();
  return TRUE;
}

BOOL GetWorldTransform(HDC hdc, LPXFORM xform) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !xform) return FALSE;
  *xform = d->state.world;
  return TRUE;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* xform, DWORD mode) {
  DeviceContext* d = FindDC(hdc);
  if (!d) return FALSE;
  XFORM next;
  switch (mode) {
    // The reset needs neither a matrix nor the advanced mode.
    case MWT_IDENTITY: next = XFORM{1, 0, 0, 1, 0, 0}; break;
    case MWT_LEFTMULTIPLY:
    case MWT_RIGHTMULTIPLY: {
      if (!xform || d->state.graphicsMode != GM_ADVANCED) return FALSE;
      Affine w = FromXform(d->state.world), x = FromXform(*xform);
      // Left applies the new matrix before the current one, right after it. With a current scale
      // of 2 and a new shift of 10, x 1 goes to 22 for left and to 12 for right.
      next = ToXform(mode == MWT_LEFTMULTIPLY ? x.Then(w) : w.Then(x));
      if (!Usable(next)) return FALSE;
      break;
    }
    default: return FALSE;
  }
  // Reached only after the checks, so a refused call leaves the old transform in force.
  d->state.world = next;
  d->Remap();
  return TRUE;
}

// Applies first, then second. The product is complete before out is written, so out may be one of
// the inputs.
BOOL CombineTransform(LPXFORM out, const XFORM* first, const XFORM* second) {
  if (!out || !first || !second) return FALSE;
  *out = ToXform(FromXform(*first).Then(FromXform(*second)));
  return TRUE;
}

int SetArcDirection(HDC hdc, int direction) {
  DeviceContext* d = FindDC(hdc);
  if (!d || (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE)) return 0;
  int old = d->state.arcDirection;
  d->state.arcDirection = direction;
  return old;
}

int GetArcDirection(HDC hdc) {
  DeviceContext* d = FindDC(hdc);
  return d ? d->state.arcDirection : 0;
}

BOOL SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* previous) {
  DeviceContext* d = FindDC(hdc);
  // Written as a negated comparison so that NaN is refused too; infinity falls to the second test.
  if (!d || !(limit >= 1.0f) || !std::isfinite(limit)) return FALSE;
  if (previous) *previous = d->state.miterLimit;
  d->state.miterLimit = limit;
  return TRUE;
}

BOOL GetMiterLimit(HDC hdc, FLOAT* limit) {
  DeviceContext* d = FindDC(hdc);
  if (!d || !limit) return FALSE;
  *limit = d->state.miterLimit;
  return TRUE;
}
