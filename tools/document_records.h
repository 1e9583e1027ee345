// Document records for test and demo publications: the publication,
// chapters and pages, FX params with every effect record, event lists and
// events with their conditions, event maps with their triggers, and objects
// carrying events. Each Add writes the record's folder into its parent and
// returns the folder where callers add children; `keep` cuts a record's
// data short for faulty files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/action_records.h"
#include "tools/container_writer.h"

namespace orv::writer {

// ---- effect records (class (3,type), fields in file order)
struct FadeRecord { int16_t duration = 500, steps = 8; int32_t colour = -1; };
struct PixelRecord { int32_t duration = 500; uint8_t mode = 0; };
struct BlindRecord { int16_t slats = 4; uint8_t kind = 0; int16_t duration = 500; uint8_t fixedContent = 1, acrossWidth = 1; };
struct BlockRecord { int32_t columns = 10, rows = 10, duration = 500; uint8_t pattern = 10; };
struct ScrollRecord { int32_t x = 0, y = 0, duration = 500; int16_t wipe = 1; };
struct SlideRecord { int32_t x = 0, y = 0, duration = 500; };
struct ShapeRecord { uint8_t shape = 0; int16_t spike = 256, corners = 5; int32_t columns = 1, rows = 1, rotation = 0, duration = 500; };
struct ZoomRecord { int32_t duration = 500; uint8_t anchor = 5; };  // duration first in the file

constexpr int16_t kBlockType = 7, kBlindType = 8, kScrollType = 9, kFadeType = 10, kPixelType = 11,
                  kSlideType = 27, kZoomType = 28, kShapeType = 29;

Record Encode(const FadeRecord& r);
Record Encode(const PixelRecord& r);
Record Encode(const BlindRecord& r);
Record Encode(const BlockRecord& r);
Record Encode(const ScrollRecord& r);
Record Encode(const SlideRecord& r);
Record Encode(const ShapeRecord& r);
Record Encode(const ZoomRecord& r);

// An effect record to put in FX params: its type and bytes.
struct EffectRecord {
  int16_t type = -1;  // -1: none
  Bytes bytes;
  size_t keep = SIZE_MAX;
};
template <typename R>
EffectRecord Effect(int16_t type, const R& r, size_t keep = SIZE_MAX) {
  return EffectRecord{type, Encode(r).bytes(), keep};
}

// FX params: an unnamed folder with the name and, when given, the record.
Folder& AddFXParams(Folder& owner, const std::string& name, const EffectRecord& record = {});

// ---- events
// A condition (3,23); the operator takes two bytes in files above version
// 0x4000002, one byte otherwise.
struct ConditionRecord {
  uint16_t operatorWord = 0;
  std::string variable;
  std::string operand;
};
Record Encode(const ConditionRecord& r, uint32_t fileVersion);
Folder& AddCondition(Folder& event, const ConditionRecord& r, uint32_t fileVersion, size_t keep = SIZE_MAX);

// The event list: an unnamed folder of events.
Folder& AddEventList(Folder& owner);
// An event (3,0) with its delays as data; add actions and a condition to it.
Folder& AddEvent(Folder& list, const std::vector<int32_t>& delays);
// The event map: an unnamed folder whose data holds one index per trigger.
Folder& AddEventMap(Folder& owner, const std::vector<int16_t>& indices);
Folder& AddAutoStartTrigger(Folder& map);
Folder& AddDropTrigger(Folder& map, const Code8& dropped, size_t keep = SIZE_MAX);
Folder& AddKeyboardTrigger(Folder& map, uint16_t key, size_t keep = SIZE_MAX);
Folder& AddMouseTrigger(Folder& map, int16_t mouseCode, size_t keep = SIZE_MAX);
Folder& AddSyncTrigger(Folder& map, int32_t cue, const Code8& source, size_t keep = SIZE_MAX);

// A go-to-page action as events post it.
Folder& AddGotoPage(Folder& event, const Code8& targetPage, bool withExtra, const Code8& targetView = {0, 0, 5});
// A store-information action addressed to the score manager (802).
Folder& AddStoreInformation(Folder& event, StoreInfoRecord record, bool withExtra);
// A store-information action that puts text into a variable.
Folder& AddSetVariable(Folder& event, const std::string& variable, const std::string& text, bool replace,
                       bool withExtra);
// The score manager's reset (801, a plain action) and add-score (800).
Folder& AddResetScores(Folder& event, bool withExtra);
Folder& AddScore(Folder& event, uint8_t correct, int32_t value, bool withExtra);

// ---- objects with events
struct ObjectFolders {
  Folder* object = nullptr;
  Folder* events = nullptr;
  Folder* map = nullptr;
};
// An object folder (category,type,number) whose record is its event list
// and event map; children follow in the object folder.
ObjectFolders AddObjectWithEvents(Folder& owner, int16_t category, int16_t type, int32_t number,
                                  const std::vector<int16_t>& mapIndices);

// ---- publication, chapters, pages
struct IdentifierRecord {
  std::string fileName;
  int16_t locationKind = -1;
  uint8_t type = 0;
};

struct PublicationProperties {
  uint8_t caption = 1;
  std::string title;
  uint32_t border = 1;
  int32_t positionX = 0, positionY = 0;
  int32_t clientWidth = 640, clientHeight = 480;
  uint8_t switchDisplayMode = 0;
  uint8_t fullScreen = 1;
  uint32_t windowStyle = 0xCB0000;
  uint32_t flags = 0x30;
  uint32_t idleSeconds = 600;
  Code8 idlePage;
  Code8 exitPage;
  int32_t exitDelay = 30;
  std::string exitPassword;
  uint8_t displayMode = 0;
  IdentifierRecord cursor;
  IdentifierRecord busyCursor;
  uint32_t windowColour = 0;
  uint16_t characterSet = 0;
  // Cuts: the data kept before the cursors, and whether the rest follows.
  size_t keep = SIZE_MAX;
  bool withCursors = true;
};

struct PublicationRecord {
  uint32_t colourDepth = 24;
  std::optional<std::vector<uint32_t>> palette;  // written at depth 8 (count, entries)
  int32_t paletteCount = -1;                     // the count word; -1: the entries' number
  std::vector<uint8_t> dictionary;
  uint8_t browserFlag = 0;
  PublicationProperties properties;
  int32_t number = 0;  // the publication folder's object number
};

// The publication in slot 0; add chapters to the returned folder.
Folder& AddPublication(Container& c, const PublicationRecord& r);

struct ChapterProperties {
  int32_t maxWidth = 640, maxHeight = 480;
  uint8_t ownWindow = 0;
  uint8_t caption = 1;
  std::string title;
  uint32_t border = 0;
  int32_t positionX = 0, positionY = 0;
  int32_t windowWidth = 640, windowHeight = 480;
  uint32_t windowStyle = 0;
  uint8_t keepAspect = 0;
  size_t keep = SIZE_MAX;
};
Record Encode(const ChapterProperties& p);
Folder& AddChapter(Folder& publication, int32_t number, const ChapterProperties& p = {});

struct PageRecord {
  int32_t windowColour = -1;
  int32_t left = 0, top = 0, right = 640, bottom = 480;
  std::string name;
  int32_t jumpDelay = -1;
  Code8 jumpTarget;  // written only when jumpDelay is not -1
  uint8_t soundStops = 0;
  std::string inName, outName;
  EffectRecord inRecord, outRecord;
  std::vector<int16_t> mapIndices;
  size_t keep = SIZE_MAX;  // data bytes kept
};
Record Encode(const PageRecord& p);

struct PageFolders {
  Folder* page = nullptr;
  Folder* events = nullptr;
  Folder* map = nullptr;
};
// A page (0,4,number): its data, in and out FX params, event list and event
// map; its objects follow in the page folder.
PageFolders AddPage(Folder& chapter, int32_t number, const PageRecord& p = {});

}  // namespace orv::writer
