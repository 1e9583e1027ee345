/*
 * Keeps a table of effects by name and creates the one that an FXParams names. The function given
 * to SetEffectRegistration fills the table while an ORVPlayerFXManager is constructed, so it must
 * be set before that. CreateEffect then finds the entry and calls its factory with the params and
 * surfaces.
 */
#include "runtime/fx_manager.h"

#include <memory>

#include "orvfile/class_registry.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "runtime/effect_records.h"
#include "runtime/variable.h"

namespace {
ORVPlayerFXManager::EffectRegistration effectRegistration = nullptr;
}  // namespace

ORVFXManager::FXParams::~FXParams() { delete properties; }

void ORVFXManager::FXParams::SetProperties(FXProperties* p) {
  // Setting the held pointer again must not delete it.
  if (p == properties) return;
  delete properties;
  properties = p;
}

void ORVFXManager::FXParams::Read(ORVFile& file) {
  SetProperties(nullptr);
  ORVFolderScope scope(&file);
  try {
    scope.OpenNext();
    name.Read(file);
    ORVObjectCode id;  // all -1: the number stays so
    if (file.FindFirstObjectCode(id, 4) && !(id.category == -1 && id.type == -1) &&
        orv::fx::IsEffectRecordClass(id.GetClassId())) {
      // Only effect records are made here: the file does not get to pick
      // any registered class to build and read.
      std::unique_ptr<ORVCodedObject> object(ORVClassRegistry::Instance()->Create(id.GetClassId(), id.number));
      if (auto* record = dynamic_cast<ORVFileDataObject*>(object.get())) {
        // If this throws, the unique_ptr frees the record and `properties` is still null.
        record->Read(file);
        if (auto* p = dynamic_cast<FXProperties*>(record)) {
          object.release();
          properties = p;
        }
      }
    }
    scope.Close();
  } catch (ORVFileException&) {
    scope.Close();
    SetProperties(nullptr);
    // FindEffect answers null for an empty name, so a partly read record starts no effect.
    name = "";
  }
}

void ORVFXManager::FXParams::Assign(const FXParams& other) {
  if (&other == this) return;
  // A clone, so both params can delete their own properties.
  SetProperties(other.properties ? other.properties->Clone() : nullptr);
  name = other.name;
}

void ORVFXManager::RegisterEffect(const char* name, const char* displayName, Factory factory) {
  // Names are not checked for duplicates; FindEffect returns the first match, so the earlier
  // registration wins.
  effects.push_back({KZString(name ? name : ""), KZString(displayName ? displayName : ""), factory});
}

// The result points into the vector, and a later RegisterEffect may move it.
const ORVFXManager::Effect* ORVFXManager::FindEffect(const char* name) const {
  if (!name || !*name) return nullptr;
  for (const Effect& e : effects)
    if (orv::text::CompareNoCase(e.name.CStrOrEmpty(), name) == 0) return &e;
  return nullptr;
}

ORVFX* ORVFXManager::CreateEffect(const FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
                                  ORVDrawingSurface* target) {
  const Effect* e = FindEffect(params.name.CStrOrEmpty());
  if (!e || !e->factory) return nullptr;
  return e->factory(params, newImage, oldImage, target);
}

void ORVPlayerFXManager::SetEffectRegistration(EffectRegistration registration) {
  effectRegistration = registration;
}

ORVPlayerFXManager::ORVPlayerFXManager() {
  // The base class is already constructed here, so the function can register effects on this
  // object.
  if (effectRegistration) effectRegistration(*this);
}
