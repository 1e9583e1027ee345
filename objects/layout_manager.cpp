#include "objects/layout_manager.h"

ORVGraphicalObjectContainerManager::ORVGraphicalObjectContainerManager(ORVRecursiveObjectContainer* c) : container(c) {}

ORVGraphicalObjectContainerManager::ORVGraphicalObjectContainerManager(ORVRecursiveObjectContainer* c,
                                                                       const ORVGraphicalObjectContainerManager& other)
    : container(c), xGuides(other.xGuides), yGuides(other.yGuides) {}

void ORVGraphicalObjectContainerManager::Build(const ORVRect& rect) { containerRect = layoutRect = rect; }
void ORVGraphicalObjectContainerManager::Resize(const ORVRect& rect) { layoutRect = rect; }
void ORVGraphicalObjectContainerManager::AddObject(ORVObject*, BOOL) {}
void ORVGraphicalObjectContainerManager::RemoveObject(ORVObject*) {}
int32_t ORVGraphicalObjectContainerManager::GetContentHeight(int32_t) { return lastContentHeight; }
void ORVGraphicalObjectContainerManager::ApplyObjectRect(ORVObject*) {}
void ORVGraphicalObjectContainerManager::Rebuild() {}
void ORVGraphicalObjectContainerManager::BuildGuides() {}
void ORVGraphicalObjectContainerManager::ApplyAll() {}
int32_t ORVGraphicalObjectContainerManager::Compute(int32_t, int32_t, BOOL) { return lastContentHeight; }
void ORVGraphicalObjectContainerManager::ComputeX(int32_t width) { lastWidth = width; }
int32_t ORVGraphicalObjectContainerManager::ComputeY(int32_t) { return lastContentHeight; }

ORVContainerLayout* MakeGraphicalLayout(ORVRecursiveObjectContainer* over, const ORVContainerLayout* copyOf) {
  if (auto* other = dynamic_cast<const ORVGraphicalObjectContainerManager*>(copyOf))
    return new ORVGraphicalObjectContainerManager(over, *other);
  return new ORVGraphicalObjectContainerManager(over);
}
