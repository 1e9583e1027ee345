/*
 * Reads a text object's settings from its record, copies them between objects and carries them to
 * and from a rich text. The record is a plain sequence, so the order of the reads is the format:
 * moving one shifts all that follow. Fields near the end mostly have fallbacks for records that
 * stop early, while the required ones raise an error. Reading and copying both replace the links
 * and set contentPending, which marks the content as not yet taken over. StoreFromRichText and
 * ApplyToRichText are counterparts and must cover the same settings.
 */
#include "text/text_properties.h"

#include "objects/graphical_properties.h"
#include "orvfile/file.h"
#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"

// The other link's state is not taken over; only the tag, the events and their map are.
ORVHypertextLink::ORVHypertextLink(const ORVHypertextLink& other) : tagId(other.tagId) {
  events.CopyFrom(other.events);
  eventMap.CopyFrom(other.eventMap);
}

namespace {

constexpr COLORREF kHighlightColour = 0x6464FF;
constexpr COLORREF kNormalLinkColour = 0x6464C8;
constexpr COLORREF kHoverLinkColour = 0x64C864;
constexpr COLORREF kPressedLinkColour = 0xC86464;

// n int32 values, one at a time: a count that lies runs into the end of the
// record before it can claim more memory than the record holds.
void ReadValues(ORVRecordReader& reader, uint32_t n, std::vector<int32_t>& out) {
  out.clear();
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t v = reader.I32();
    reader.Require();
    out.push_back(v);
  }
}

// A string that must be there: data that ended before its length word
// counts as cut short too.
void RequiredString(ORVRecordReader& reader, KZString& out) {
  reader.String(out);
  if (reader.Ended()) throw ORVFileIncompleteReadException();
}

}  // namespace

ORVTextProperties::ORVTextProperties() {
  horizontalSizing = kStretch;
  verticalSizing = kContentHeight;
  narrationHighlightStyle.SetColour(kHighlightColour);
  normalLinkStyle.SetColour(kNormalLinkColour);
  hoverLinkStyle.SetColour(kHoverLinkColour);
  pressedLinkStyle.SetColour(kPressedLinkColour);
  // Content and layout defaults come from an empty rich text, so new properties hold what WriteRtf
  // produces for it rather than a blank string.
  KZRichText fresh;
  StoreFromRichText(fresh);
}

ORVTextProperties::~ORVTextProperties() = default;

void ORVTextProperties::Read(ORVFile& file) {
  ORVHotSpot::ORVHotSpotProperties::Read(file);
  // When the kind's part is absent there is nothing of the text's own to read, and the fields keep
  // their present values.
  if (!kindPartAbsent) ReadFields(file, nullptr);
}

// Each link read is made by cloning the prototype, or as a plain ORVHypertextLink when it is null.
// Old links go first, so reading twice doesn't append.
void ORVTextProperties::ReadFields(ORVFile& file, const ORVHypertextLink* prototype) {
  DeleteLinks();
  ORVRecordReader reader(file);
  RequiredString(reader, content);
  verticalAlignment = static_cast<int8_t>(reader.U8());
  flags = reader.U32();
  tabInterval = reader.I32();
  // Everything up to here must be present; the shadow offset after it falls back to zero.
  reader.Require();
  textShadowOffset.x = reader.I32Or(0);
  textShadowOffset.y = reader.I32Or(0);
  baseStyle.Read(reader);
  narrationHighlightStyle.Read(reader);

  // One count covers both lists, tags first and then times, which keeps them equally long.
  // NextSyncStep relies on this when it indexes both by the same step.
  const uint32_t steps = reader.U32Or(0);
  ReadValues(reader, steps, narrationTags);
  ReadValues(reader, steps, narrationTimes);
  narrationSound = reader.CodeOr(ORVObjectCode(0, 0, 0));
  entryFlags = reader.U32Or(0);
  // Reset before the test, so properties read again without kEntryField don't keep an earlier
  // variable name and length.
  variableName = KZString();
  maximumLength = 0;
  if (entryFlags & kEntryField) {
    RequiredString(reader, variableName);
    maximumLength = reader.I32Or(0);
  }

  const uint32_t linkCount = reader.U32();
  reader.Require();
  // The four link styles are in the record only when there are links. With a count of zero nothing
  // is read for them, and the current styles stay.
  if (linkCount > 0) {
    normalLinkStyle.Read(reader);
    hoverLinkStyle.Read(reader);
    inertLinkStyle.Read(reader);
    pressedLinkStyle.Read(reader);
  }
  ReadLinks(reader, linkCount, prototype);
  scrollBar = reader.CodeOr(ORVObjectCode(0, 0, 0));
  externalText = reader.CodeOr(ORVObjectCode(0, 0, 0));
  reservedCode = reader.CodeOr(ORVObjectCode(0, 0, 0));
  // Each link's events follow the three codes, in link order.
  for (auto& link : links) link->events.Read(file);
  scrollUnit = reader.U8Or(0);
  smoothing = reader.U8Or(1);
  contentPending = 1;
}

void ORVTextProperties::ReadLinks(ORVRecordReader& reader, uint32_t count, const ORVHypertextLink* prototype) {
  // Link by link, never sized from the count: a count that lies ends at
  // the end of the record.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t tag = reader.U32();
    reader.Require();
    // The pointer owns the link while its map is read, so an exception frees it and the list holds
    // only links whose map was read.
    std::unique_ptr<ORVHypertextLink> link(prototype ? prototype->Clone() : new ORVHypertextLink);
    link->tagId = tag;
    link->eventMap.Read(reader.GetFile());
    links.push_back(std::move(link));
  }
}

void ORVTextProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVTextProperties*>(&other);
  // Properties of another kind change nothing, not even the hot spot part. Copying onto itself
  // must stop here too, because DeleteLinks would destroy the links about to be cloned.
  if (!source || source == this) return;
  content = source->content;
  verticalAlignment = source->verticalAlignment;
  flags = source->flags;
  tabInterval = source->tabInterval;
  textShadowOffset = source->textShadowOffset;
  baseStyle = source->baseStyle;
  narrationHighlightStyle = source->narrationHighlightStyle;
  narrationTags = source->narrationTags;
  narrationTimes = source->narrationTimes;
  narrationSound = source->narrationSound;
  entryFlags = source->entryFlags;
  variableName = source->variableName;
  maximumLength = source->maximumLength;
  DeleteLinks();
  // Links are cloned, so each properties object owns its own and can delete them freely.
  for (const auto& link : source->links) links.emplace_back(link->Clone());
  normalLinkStyle = source->normalLinkStyle;
  hoverLinkStyle = source->hoverLinkStyle;
  inertLinkStyle = source->inertLinkStyle;
  pressedLinkStyle = source->pressedLinkStyle;
  scrollBar = source->scrollBar;
  externalText = source->externalText;
  reservedCode = source->reservedCode;
  scrollUnit = source->scrollUnit;
  smoothing = source->smoothing;
  contentPending = 1;
  ORVHotSpot::ORVHotSpotProperties::CopyFrom(other);
}

void ORVTextProperties::StoreFromRichText(KZRichText& text) {
  KZString rtf;
  text.WriteRtf(&rtf);
  content = rtf;
  verticalAlignment = text.GetVerticalAlignment();
  // Replaces just the partial-draw bit; the other flags have no counterpart in the rich text here
  // and are kept.
  flags = text.GetPartialDraw() ? flags | kPartialDraw : flags & ~uint32_t(kPartialDraw);
  tabInterval = text.GetTabInterval();
  text.GetShadowOffset(&textShadowOffset.x, &textShadowOffset.y);
  text.GetBaseStyle(&baseStyle);
}

void ORVTextProperties::ApplyToRichText(KZRichText& text) const {
  text.SetVerticalAlignment(verticalAlignment);
  text.SetPartialDraw((flags & kPartialDraw) ? 1 : 0);
  text.SetTabInterval(tabInterval);
  text.SetShadowOffset(textShadowOffset.x, textShadowOffset.y);
  text.ReadRtf(content);
  // Set after ReadRtf, so the stored base style has the last word over whatever reading the
  // content sets.
  text.SetBaseStyle(baseStyle);
}
