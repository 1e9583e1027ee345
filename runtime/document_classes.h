// Registration of the document model's classes with the class registry.
#pragma once

namespace orv {
// The publication (0,1), chapters (0,2), pages (0,4), events (3,0),
// conditions (3,23), the five triggers and the eight effect records.
void RegisterDocumentClasses();
}  // namespace orv
