// Fuzzes the text object's property record: the bytes are the text's own
// data in a text object folder (after its hot-spot folder, before four event
// maps) of a written container. Whatever reads must then copy, lay out and
// draw its content without harm; only the file layer's non-fatal exception
// may leave the reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/win32_file.h"
#include "runtime/class_registrations.h"
#include "runtime/document_classes.h"
#include "text/text_properties.h"
#include "tools/hot_spot_records.h"
#include "tools/text_records.h"

namespace w = orv::writer;

namespace {

constexpr int32_t kNumber = 5;

// One file of this process's own, in memory where /dev/shm allows.
const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/text_record_" + std::to_string(getpid()) + ".orv";
  }();
  return path;
}

bool WriteContainer(const uint8_t* data, size_t size) {
  w::Container c(0x4000001);
  w::Folder& object = c.Slot(0).Object(w::kTextCategory, w::kTextType, kNumber);
  w::HotSpotRecord hotSpot;
  hotSpot.graphical.right = 200;
  hotSpot.graphical.bottom = 100;
  w::AddHotSpotFolder(object, hotSpot);
  object.Data(w::Bytes(data, data + size));
  for (int i = 0; i < 4; ++i) w::AddEventMap(object, {int16_t(i)});
  const w::Bytes bytes = c.Serialise();
  std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    orv::RegisterRuntimeClasses();
    orv::RegisterDocumentClasses();
    return true;
  }();
  (void)registered;
  if (!WriteContainer(data, size)) return 0;
  ORVCompiledFile file(new KZWin32File(KZString(ScratchPath().c_str())));
  if (!file.Open(0, 0)) std::abort();  // the writer's own container
  ORVTextProperties props;
  try {
    uint8_t slot[4] = {0, 0, 0, 0};
    file.OpenFolder(slot, 4, 0, 1, 1);
    ORVFolderScope scope(&file);
    scope.Open(ORVObjectCode(w::kTextCategory, w::kTextType, kNumber), 8, 0, 1, 1);
    props.Read(file);
  } catch (ORVFileNonFatalException&) {
    return 0;
  }
  if (props.narrationTags.size() != props.narrationTimes.size()) std::abort();
  if (props.narrationTags.size() > size / 4 || props.links.size() > size) std::abort();
  std::unique_ptr<ORVObjectProperties> copy(props.Clone());
  KZRichText text;
  props.ApplyToRichText(text);
  text.SetBoxSize(200, 100);
  text.GetLineCount();
  text.GetTextHeight();
  props.StoreFromRichText(text);
  return 0;
}

// Fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
