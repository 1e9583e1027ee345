// The property record of a text object: the hot-spot record followed by the
// text's own part: its content as RTF, the rich-text settings and base
// style, the narration steps, the entry-field settings, the hypertext links
// with their styles, triggers and events, the linked scroll bar, the
// external text and the scroll unit.
//
// The record and its link stand alone here so that the text object, which
// derives from both the hot spot and the rich text, can name them as its
// own nested types (ORVText::ORVTextProperties, ORVText::ORVHypertextLink).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/point.h"
#include "library/string.h"
#include "objects/hot_spot.h"
#include "orvfile/object_code.h"
#include "orvfile/string.h"
#include "runtime/event.h"
#include "text/rich_text.h"

class ORVFile;
class ORVRecordReader;

// A hypertext link: the runs carrying its tag id are its text; it fires its
// own triggers through its own event map and list.
class ORVHypertextLink {
 public:
  enum State : int32_t { kNormal = 0, kInert = 1, kHover = 2, kPressed = 3 };

  ORVHypertextLink() = default;
  // The tag, the event list and the event map; the state starts normal.
  ORVHypertextLink(const ORVHypertextLink& other);
  ORVHypertextLink& operator=(const ORVHypertextLink&) = delete;
  virtual ~ORVHypertextLink() = default;
  virtual ORVHypertextLink* Clone() const { return new ORVHypertextLink(*this); }

  uint32_t tagId = 0;
  int32_t state = kNormal;
  ORVEventList events;
  ORVEventMap eventMap;
};

class ORVTextProperties : public ORVHotSpot::ORVHotSpotProperties {
 public:
  using TextStyle = KZRichText::TextStyle;

  // Text flags.
  enum Flags : uint32_t { kPartialDraw = 0x1, kPaged = 0x2, kStartNarration = 0x4, kDoubleWordSpacing = 0x8 };
  // Entry flags.
  enum EntryFlags : uint32_t {
    kEntryField = 0x1, kLetters = 0x2, kDigits = 0x4, kOthers = 0x8, kTabMovesOn = 0x10,
    kEnterMovesOn = 0x20, kMultiLine = 0x40, kWriteEveryChange = 0x80, kUpperCase = 0x100,
    kLowerCase = 0x200, kFocusWhenShown = 0x400,
  };
  // What the scroll bar's arrows move by.
  enum ScrollUnit : int32_t { kScrollLine = 0, kScrollParagraph = 1, kScrollPage = 2 };

  // The rich-text settings and base style of a fresh rich text; a text grows
  // with its content in the guide-line layout.
  ORVTextProperties();
  ~ORVTextProperties() override;

  // The hot-spot record, then the text's own part unless the graphical
  // part says it is absent.
  void Read(ORVFile& file) override;
  // The text's own part from the open object folder. Each link read is a
  // clone of prototype (a plain link when null). A record cut short in a
  // required field throws the file layer's end-of-record exception; the
  // tolerant fields take their short-record values.
  void ReadFields(ORVFile& file, const ORVHypertextLink* prototype);
  ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
  // Every field, the links as clones; marks the content pending; then the
  // hot-spot part. other must be a text record.
  void CopyFrom(const ORVObjectProperties& other) override;

  // The content as RTF, the settings and the base style between this
  // record and a rich text: vertical alignment, partial drawing, tab
  // interval, shadow offset, base style.
  void StoreFromRichText(KZRichText& text);
  void ApplyToRichText(KZRichText& text) const;

  bool IsEntryField() const { return (entryFlags & kEntryField) != 0; }
  int32_t GetNarrationCount() const { return int32_t(narrationTags.size()); }
  int32_t GetLinkCount() const { return int32_t(links.size()); }
  ORVHypertextLink* GetLink(int32_t i) const { return i >= 0 && i < GetLinkCount() ? links[size_t(i)].get() : nullptr; }
  void DeleteLinks() { links.clear(); }

  ORVObjectCode scrollBar{0, 0, 0};
  int32_t scrollUnit = kScrollLine;
  ORVString content;
  int32_t verticalAlignment = 0;
  uint32_t flags = kPartialDraw;
  int32_t tabInterval = 30;
  // The rich text's shadow, not the graphical part's.
  ORVPoint textShadowOffset{3, 3};
  TextStyle baseStyle{true};
  TextStyle narrationHighlightStyle;
  // One entry a step in each: the tag of the step's text, and when the step
  // ends in milliseconds after the narration sound starts.
  std::vector<int32_t> narrationTags;
  std::vector<int32_t> narrationTimes;
  ORVObjectCode narrationSound{0, 0, 0};
  uint32_t entryFlags = kLetters | kDigits | kOthers | kWriteEveryChange;
  KZString variableName;
  // 0: no limit; a stored value of 2^31 or more reads as negative, no limit too.
  int32_t maximumLength = 0;
  std::vector<std::unique_ptr<ORVHypertextLink>> links;
  // Tag effects of the links by state.
  TextStyle normalLinkStyle;
  TextStyle hoverLinkStyle;
  TextStyle inertLinkStyle;
  TextStyle pressedLinkStyle;
  ORVObjectCode externalText{0, 0, 0};
  ORVObjectCode reservedCode{0, 0, 0};
  uint8_t contentPending = 0;
  uint8_t smoothing = 1;

 private:
  void ReadLinks(ORVRecordReader& reader, uint32_t count, const ORVHypertextLink* prototype);
};
