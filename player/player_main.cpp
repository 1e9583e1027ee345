// The player's program entry: the screen-saver library's main.
#include "platform/backend/trace.h"
#include "platform/saver/saver.h"
#include "runtime/player_resources.h"

int main(int argc, char** argv) {
  orv::RegisterPlayerResources();
  return orv::platform::FinishProcess(orv::saver::SaverMain(argc, argv));
}
