// What a page's objects need before the run view draws them: their drawing
// flags, computed over the whole tree, then the surfaces those flags ask for.
#pragma once

class ORVPageInstance;
class ORVRunView;

namespace orv {

// The run view's page-objects preparer, called when a page enters it.
void PreparePageObjects(ORVPageInstance* instance, ORVRunView* view);

}  // namespace orv
