// The page objects' share of start-up: their class registrations and the
// hooks through which the views and page instances reach them.
#pragma once

namespace orv {

void RegisterObjectClasses();

}  // namespace orv
