// Transitions by name: FX params (an effect name and that effect's record)
// and the manager that keeps the registered effects and creates the one a
// params record names.
#pragma once

#include <cstdint>
#include <vector>

#include "library/string.h"
#include "orvfile/coded_object.h"
#include "orvfile/string.h"
#include "platform/types.h"

class ORVDrawingSurface;
class ORVFX;  // a running effect (the drawing layer's)

class ORVFXManager {
 public:
  class FXProperties : public ORVFileDataObject {
   public:
    FXProperties(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}
    virtual FXProperties* Clone() const = 0;
    // Every field equal; other kinds differ.
    virtual BOOL IsEqual(const FXProperties& other) const = 0;
  };

  class FXParams : public ORVFileDataObject {
   public:
    FXParams() = default;
    ~FXParams() override;
    FXParams(const FXParams&) = delete;
    FXParams& operator=(const FXParams&) = delete;

    // From the next unnamed sub-folder of the open folder; any failure
    // leaves params that name no effect.
    void Read(ORVFile& file) override;
    void Assign(const FXParams& other);
    // Takes ownership.
    void SetProperties(FXProperties* p);

    ORVString name;
    FXProperties* properties = nullptr;
  };

  typedef ORVFX* (*Factory)(const FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
                            ORVDrawingSurface* target);
  struct Effect {
    KZString name;
    KZString displayName;
    Factory factory;
  };

  ORVFXManager() = default;
  virtual ~ORVFXManager() = default;

  void RegisterEffect(const char* name, const char* displayName, Factory factory);
  // Null for an empty or unknown name; the caller owns the effect.
  ORVFX* CreateEffect(const FXParams& params, ORVDrawingSurface* newImage, ORVDrawingSurface* oldImage,
                      ORVDrawingSurface* target);
  // The registered entry the name matches (without regard to case), or null.
  const Effect* FindEffect(const char* name) const;
  int32_t GetCount() const { return static_cast<int32_t>(effects.size()); }

 private:
  std::vector<Effect> effects;
};

// The player's manager; the effects register with it by name as the
// drawing layer provides them.
class ORVPlayerFXManager : public ORVFXManager {
 public:
  // Called by the player's constructor; null until the drawing layer sets it.
  typedef void (*EffectRegistration)(ORVFXManager& manager);
  static void SetEffectRegistration(EffectRegistration registration);
  ORVPlayerFXManager();
};
