// What pages and objects need of the view that shows them. The run view and
// the printer's view implement it.
#pragma once

#include "orvfile/object_code.h"
#include "platform/types.h"

class ORVDrawingSurface;
class ORVPageInstance;

class ORVView {
 public:
  virtual ~ORVView() = default;
  virtual ORVObjectCode GetViewCode() = 0;
  // FALSE for views that only render (printing): media stay silent there.
  virtual BOOL IsInteractive() = 0;
  virtual void SetPage(ORVPageInstance* instance) = 0;
  // Runs the in-transition, then starts the instance.
  virtual void EnterPage() = 0;
  virtual void LeavePage(ORVPageInstance* instance) = 0;
  // Marks the whole drawing surface for repainting.
  virtual void InvalidateAll() = 0;
  virtual ORVDrawingSurface* GetDrawingSurface() = 0;
};
