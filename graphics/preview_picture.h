// The screen saver's preview picture: internal resource 1, a picture in the
// internal format, painted into the preview window.
#pragma once

#include "platform/gdi/gdi.h"

class ORVPlayerApp;

namespace orv::graphics {

// Paints the picture over the whole client area of window; false, having
// painted nothing, when the publication has none or it cannot be read.
bool PaintPreviewPicture(ORVPlayerApp& app, HWND window);

// Connects PaintPreviewPicture to the application's preview.
void RegisterPreviewPainter();

}  // namespace orv::graphics
