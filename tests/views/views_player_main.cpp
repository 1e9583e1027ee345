// The player as the views' end-to-end tests run it: the screen-saver entry
// with the view classes handed to the player core.
#include "graphics/graphics_classes.h"
#include "platform/backend/trace.h"
#include "platform/saver/saver.h"
#include "runtime/player_resources.h"

int main(int argc, char** argv) {
  orv::RegisterGraphicsClasses();
  orv::RegisterPlayerResources();
  return orv::platform::FinishProcess(orv::saver::SaverMain(argc, argv));
}
