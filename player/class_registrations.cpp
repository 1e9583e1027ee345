// Every class the player creates from class codes, registered by one call
// per folder. Called once at start-up; registering again replaces.
#include "graphics/fx_registration.h"
#include "graphics/graphics_classes.h"
#include "graphics/preview_picture.h"
#include "media/sound_manager.h"
#include "media/sound_object.h"
#include "media/video_object.h"
#include "objects/object_classes.h"
#include "orvfile/class_registry.h"
#include "runtime/class_registrations.h"
#include "runtime/document_classes.h"
#include "text/printer.h"
#include "text/text_classes.h"

void RegisterAllClasses() {
  orv::RegisterDocumentClasses();
  orv::RegisterRuntimeClasses();
  orv::RegisterGraphicsClasses();
  orv::RegisterObjectClasses();
  orv::RegisterTextClasses();
  orv::RegisterSoundObjectClasses();
  orv::RegisterVideoClasses();
  orv::graphics::RegisterPreviewPainter();
  orv::graphics::ConnectEffects();
  // The sound manager is made at start-up.
  orv::media::InstallSoundManagerFactory();
  // The player's printer is made with the application.
  orv::text::InstallPrinter();
}
