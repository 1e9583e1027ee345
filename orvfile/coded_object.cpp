/*
 * By default, stored objects and records read nothing and count as valid.
 */
#include "orvfile/coded_object.h"

void ORVFileObject::Read(ORVFile&) {}
int32_t ORVFileObject::IsValid() { return 1; }

void ORVFileDataObject::Read(ORVFile&) {}
int32_t ORVFileDataObject::IsValid() { return 1; }
