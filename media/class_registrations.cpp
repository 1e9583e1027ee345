// Every class the player creates from class codes, registered by one call
// per folder. Called once at start-up; registering again replaces.
#include "orvfile/class_registry.h"
#include "runtime/class_registrations.h"

void RegisterAllClasses() { orv::RegisterRuntimeClasses(); }
