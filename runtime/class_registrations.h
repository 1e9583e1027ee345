// Registration of the classes the player core creates from class codes.
#pragma once

#include <cstdint>

namespace orv {

// The action records of the player core: (3,1), (3,3), (3,18) to (3,21),
// (3,24) to (3,26); the resource objects (4,0) and (4,1).
void RegisterRuntimeClasses();

// A class id the player reads from files, and whether some folder's
// registration function creates it yet.
struct ClassIdListing {
  int16_t category;
  int16_t type;
  const char* className;
};
// Every class id of the publication file, in registration order.
const ClassIdListing* AllPublicationClassIds(int* count);

}  // namespace orv
