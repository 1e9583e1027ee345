// Text objects for test and demo publications. A text's object folder
// (1,4,n) holds the hot-spot folder, the text's own data, then one event map
// folder per link and one event list folder per link, in link order. The
// content is RTF given as a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/hot_spot_records.h"
#include "tools/text_style_records.h"

namespace orv::writer {

constexpr int16_t kTextCategory = 1;
constexpr int16_t kTextType = 4;

// The text's own data fields in file order.
enum class TextField {
  kContent, kVerticalAlignment, kFlags, kTabInterval, kShadowX, kShadowY,
  kBaseStyle, kHighlightStyle,
  kNarrationCount, kNarrationTags, kNarrationTimes, kNarrationSound,
  kEntryFlags, kVariableName, kMaximumLength,
  kLinkCount, kLinkStyles, kLinks,
  kScrollBar, kExternalText, kReservedCode,
  kScrollUnit, kSmoothing,
  kCount
};

struct LinkRecord {
  uint32_t tagId = 0;
  std::vector<int16_t> mapIndices;  // the link's event map's trigger indices
};

struct TextRecord {
  HotSpotRecord hotSpot;
  std::string content;
  int8_t verticalAlignment = 0;
  uint32_t flags = 1;
  int32_t tabInterval = 30;
  int32_t shadowX = 3, shadowY = 3;
  TextStyleRecord baseStyle = DefaultTextStyle();
  TextStyleRecord highlightStyle = ColourStyle(0x6464FF);
  std::vector<int32_t> narrationTags, narrationTimes;
  // The step count written; unset: the tags' count (a count that lies when
  // set otherwise).
  std::optional<uint32_t> narrationCount;
  Code8 narrationSound;
  uint32_t entryFlags = 0;
  std::string variableName;   // written with entry flag 0x1
  uint32_t maximumLength = 0;  // written with entry flag 0x1
  std::vector<LinkRecord> links;
  std::optional<uint32_t> linkCount;  // as narrationCount
  TextStyleRecord normalLinkStyle = ColourStyle(0x6464C8);
  TextStyleRecord hoverLinkStyle = ColourStyle(0x64C864);
  TextStyleRecord inertLinkStyle;
  TextStyleRecord pressedLinkStyle = ColourStyle(0xC86464);
  Code8 scrollBar, externalText, reservedCode;
  uint8_t scrollUnit = 0;
  uint8_t smoothing = 1;
  size_t keep = SIZE_MAX;  // bytes of the text's own data kept

  // A style that defines only its text colour.
  static TextStyleRecord ColourStyle(uint32_t colour) {
    TextStyleRecord s;
    s.mask = 0x80;
    s.colour = colour;
    return s;
  }
};

// The text's own data in file order (without the hot-spot folder).
Record Encode(const TextRecord& r);
// The data bytes up to and including field f; a field the record does not
// hold ends where the field before it ends.
size_t TextFieldEnd(const TextRecord& r, TextField f);

struct TextFolders {
  ObjectFolders object;            // the object folder and the hot spot's event list and map
  std::vector<Folder*> linkMaps;   // each link's event map, for its triggers
  std::vector<Folder*> linkEvents; // each link's event list, for its events
};

// The text object (1,4,number) inside owner.
TextFolders AddTextObject(Folder& owner, int32_t number, const TextRecord& r);

}  // namespace orv::writer
