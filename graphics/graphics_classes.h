// Hands the view classes to the player core, which cannot name them: the
// view over the saver window and the views with windows of their own.
#pragma once

namespace orv {
void RegisterGraphicsClasses();
}  // namespace orv
