// Action records for test and demo publications: each is a folder whose id
// is the action's 4-byte class id, holding one data entry. Encode gives the
// record's bytes (to cut short for faulty files); Add writes the folder.
#pragma once

#include <cstdint>
#include <string>

#include "tools/container_writer.h"

namespace orv::writer {

struct Code8 {
  int16_t category = 0;
  int16_t type = 0;
  int32_t number = 0;
};

// The part every action record starts with. The extra value is written only
// for files whose version word is above 0x4000000.
struct ActionCommon {
  Code8 target;
  uint32_t code = 0;
  Code8 view;
  Code8 page;
  int32_t extraValue = 0;
};

struct GotoPageRecord {
  ActionCommon common;
  Code8 targetView;
  Code8 targetPage;
};

struct PrinterRecord {
  ActionCommon common;
  Code8 printPage;
  uint32_t flags = 0;
  std::string textFile;
  uint8_t option1 = 0;
  uint8_t option2 = 0;
};

struct BrowserRecord {
  ActionCommon common;
  uint8_t subOperation = 0;
  std::string text;
  uint8_t addressKind = 0;
};

struct FrameStreamRecord {
  ActionCommon common;
  int32_t number = 0;
};

struct LaunchRecord {
  ActionCommon common;
  std::string file, secondName, folder, parameters, thirdName, locationWord;
  uint8_t reserved = 0;
  uint8_t quitAfterLaunch = 0;
};

struct BookmarkRecord {
  ActionCommon common;
  Code8 bookmarkPage;
};

struct ScoreRecord {
  ActionCommon common;
  uint8_t correct = 0;
  int32_t value = 0;
};

struct StoreInfoRecord {
  ActionCommon common;
  uint8_t sourceKind = 0;
  std::string sourceText, fileName;
  uint8_t askForFile = 0;
  std::string variableName;
  uint8_t replace = 0;
  uint8_t sourceInTemp = 0;
  uint8_t fileInTemp = 0;
};

// Class ids of the records above.
constexpr int16_t kActionCategory = 3;
constexpr int16_t kPlainActionType = 1;
constexpr int16_t kGotoPageType = 3;
constexpr int16_t kScoreType = 18;
constexpr int16_t kStoreInfoType = 19;
constexpr int16_t kPrinterType = 20;
constexpr int16_t kLaunchType = 21;
constexpr int16_t kBookmarkType = 24;
constexpr int16_t kBrowserType = 25;
constexpr int16_t kFrameStreamType = 26;

Record Encode(const ActionCommon& r, bool withExtra);
Record Encode(const GotoPageRecord& r, bool withExtra);
Record Encode(const PrinterRecord& r, bool withExtra);
Record Encode(const BrowserRecord& r, bool withExtra);
Record Encode(const FrameStreamRecord& r, bool withExtra);
Record Encode(const LaunchRecord& r, bool withExtra);
Record Encode(const BookmarkRecord& r, bool withExtra);
Record Encode(const ScoreRecord& r, bool withExtra);
Record Encode(const StoreInfoRecord& r, bool withExtra);

// A folder (3,type) in parent holding the given bytes, cut to `keep` bytes
// when keep is smaller than the record.
Folder& AddActionFolder(Folder& parent, int16_t type, const Record& record, size_t keep = SIZE_MAX);

template <typename R>
Folder& AddAction(Folder& parent, int16_t type, const R& record, bool withExtra) {
  return AddActionFolder(parent, type, Encode(record, withExtra));
}

}  // namespace orv::writer
