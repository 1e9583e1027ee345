// Creates stored objects of the right class from their class code.
#pragma once

#include <cstdint>

#include "library/list.h"

class ORVCodedObject;

// Returns a new object of one class, constructed with (classId, number).
typedef ORVCodedObject* (*ORVFactory)(uint32_t classId, int32_t number);

class ORVClassRegistry {
 public:
  struct Entry {
    uint32_t classId;  // category in the low 16 bits, type in the high 16 bits
    ORVFactory factory;
    bool operator==(const Entry& other) const { return classId == other.classId && factory == other.factory; }
  };

  ORVClassRegistry() = default;
  virtual ~ORVClassRegistry() = default;
  ORVClassRegistry(const ORVClassRegistry&) = delete;
  ORVClassRegistry& operator=(const ORVClassRegistry&) = delete;

  // The one registry of the program.
  static ORVClassRegistry* Instance();

  // A class code already present gets the new factory.
  void Register(int16_t category, int16_t type, ORVFactory factory);
  int32_t Find(uint32_t classId, Entry& out);
  // NULL for a class code nobody registered.
  virtual ORVCodedObject* Create(uint32_t classId, int32_t number);
  int32_t GetCount() const { return entries.GetCount(); }

 private:
  KZList<Entry, 1> entries;
};

class ORVClassRegistrar {
 public:
  ORVClassRegistrar(int16_t category, int16_t type, ORVFactory factory) {
    ORVClassRegistry::Instance()->Register(category, type, factory);
  }
};

// Registers every class the player creates from class codes. Called once at
// start-up (repeating it is harmless: registering replaces): registrar
// objects in static libraries would be dropped by the linker.
void RegisterAllClasses();
