// The rich-text folder's share of start-up: its class registrations.
#pragma once

namespace orv {

void RegisterTextClasses();

}  // namespace orv
