/*
 * Paints one stored picture over a window's client area, through a palette when the screen is not
 * direct colour. PaintPreviewPicture finds and acquires the image, lets PreviewPalette choose the
 * colours, then draws between BeginPaint and EndPaint; RegisterPreviewPainter hands it to the
 * application as a callback.
 */
#include "graphics/preview_picture.h"

#include <memory>

#include "graphics/draw_context.h"
#include "graphics/image.h"
#include "graphics/internal_image_reader.h"
#include "graphics/palette.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/resource_manager.h"
#include "platform/user/user.h"
#include "runtime/player_app.h"

namespace {

constexpr int32_t kPreviewResource = 1;
constexpr int32_t kInternalImageType = 12;

// On a palette-based screen: the picture's own colours at 8 bits, else the
// default palette.
std::unique_ptr<ORVPalette> PreviewPalette(ORVInternalImage& image) {
  int32_t width = 0, height = 0, bits = 0;
  image.GetSize(width, height, bits);
  const RGBQUAD* table = image.GetReader().GetColourTable();
  // The constructor is given 256 entries, so the picture's table is used only at 8 bits.
  if (bits == 8 && table) return std::make_unique<ORVPalette>(table, 256);
  auto palette = std::make_unique<ORVPalette>();
  palette->SetDefault();
  return palette;
}

}  // namespace

namespace orv::graphics {

bool PaintPreviewPicture(ORVPlayerApp& app, HWND window) {
  ORVResourceManager* manager = app.GetResourceManager();
  if (!manager) return false;
  ORVInternalResourceIdentifier identifier;
  identifier.resourceId = kPreviewResource;
  identifier.type = kInternalImageType;
  int32_t resource = manager->GetInternalResource(identifier, 0, 0, 0);
  if (!resource) return false;
  ORVInternalImage image(resource, ORVImageDrawParams());
  // The last refusal comes before BeginPaint, so after a false answer the window's update region
  // is untouched and the caller can still paint it.
  if (!image.Acquire()) return false;
  // Declared outside the drawing block so that the palette outlives the context its handle is
  // selected into.
  std::unique_ptr<ORVPalette> palette;
  if (!app.IsDirectColour()) palette = PreviewPalette(image);

  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc) {
    ORVDrawContext context(dc, nullptr);
    if (palette) {
      context.SelectPalette(palette->GetHandle());
      context.RealizePalette();
    }
    RECT client{};
    GetClientRect(window, &client);
    image.Draw(context, ORVRect(client.left, client.top, client.right, client.bottom),
               ORVRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom));
    if (palette) context.ReleasePalette();
  }
  EndPaint(window, &paint);
  image.Release();
  return true;
}

void RegisterPreviewPainter() { ORVPlayerApp::SetPreviewPainter(PaintPreviewPicture); }

}  // namespace orv::graphics
