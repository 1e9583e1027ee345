/*
 * Keeps one process-wide services pointer, null until Install sets it and replaced by each later
 * call.
 */
#include "orvfile/resource_services.h"

namespace {
ORVResourceServices* gServices = nullptr;
}

void ORVResourceServices::Install(ORVResourceServices* services) { gServices = services; }

ORVResourceServices* ORVResourceServices::Installed() { return gServices; }
