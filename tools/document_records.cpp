/*
 * Turns plain structs into byte records and hangs them in a container's folder tree as
 * publications, chapters, pages, events, triggers and actions. The Encode functions fix the byte
 * layout, and the Add functions create the folder, attach the encoded data and return the folder
 * so that the caller can nest more in it. Unnamed folders carry no label, so the order in which
 * they are added to a parent is part of the format. A keep length on many records shortens the
 * data to its first bytes while the folder itself is still made.
 */
#include "tools/document_records.h"

#include <algorithm>

#include "tools/resource_records.h"

namespace orv::writer {

namespace {

// A keep beyond the record's size is clamped, so a large value means the whole record and 0 gives
// an empty one.
Bytes Cut(const Record& r, size_t keep) {
  const Bytes& b = r.bytes();
  return Bytes(b.begin(), b.begin() + long(std::min(keep, b.size())));
}

Record& PutCode(Record& r, const Code8& c) { return r.Code(c.category, c.type, c.number); }

// A record cut to nothing has no data entry: it reads as ended at once.
void DataUnlessEmpty(Folder& f, const Bytes& b) {
  if (!b.empty()) f.Data(b);
}

// The class folder is made before the cut is looked at, so keep 0 still leaves a trigger or
// condition of this type, only without data.
Folder& AddClassRecord(Folder& parent, int16_t type, const Record& r, size_t keep) {
  Folder& f = parent.Class(3, type);
  DataUnlessEmpty(f, Cut(r, keep));
  return f;
}

}  // namespace

// Here and in the encoders below, the order of the chained calls is the byte order and the call's
// name sets the width, whatever the struct's member order.
Record Encode(const FadeRecord& r) { return Record().I16(r.duration).I16(r.steps).I32(r.colour); }
Record Encode(const PixelRecord& r) { return Record().I32(r.duration).U8(r.mode); }
Record Encode(const BlindRecord& r) {
  return Record().I16(r.slats).U8(r.kind).I16(r.duration).U8(r.fixedContent).U8(r.acrossWidth);
}
Record Encode(const BlockRecord& r) { return Record().I32(r.columns).I32(r.rows).I32(r.duration).U8(r.pattern); }
Record Encode(const ScrollRecord& r) { return Record().I32(r.x).I32(r.y).I32(r.duration).I16(r.wipe); }
Record Encode(const SlideRecord& r) { return Record().I32(r.x).I32(r.y).I32(r.duration); }
Record Encode(const ShapeRecord& r) {
  return Record().U8(r.shape).I16(r.spike).I16(r.corners).I32(r.columns).I32(r.rows).I32(r.rotation).I32(r.duration);
}
Record Encode(const ZoomRecord& r) { return Record().I32(r.duration).U8(r.anchor); }

// The name is written even when there is no effect. A negative type leaves out the class folder,
// so the owner still gets its unnamed folder and later siblings keep their position.
Folder& AddFXParams(Folder& owner, const std::string& name, const EffectRecord& record) {
  Folder& f = owner.Unnamed();
  f.Data(Record().String(name));
  if (record.type >= 0) {
    Folder& e = f.Class(3, record.type);
    DataUnlessEmpty(e, Bytes(record.bytes.begin(), record.bytes.begin() + long(std::min(record.keep, record.bytes.size()))));
  }
  return f;
}

// The operator's width depends on the version: up to and including 0x4000002 it is one byte,
// holding just the low half (0x0102 is written as 0x02); above that it is a 16-bit word. Both
// strings then start one byte later.
Record Encode(const ConditionRecord& r, uint32_t fileVersion) {
  Record rec;
  if (fileVersion > 0x4000002)
    rec.U16(r.operatorWord);
  else
    rec.U8(uint8_t(r.operatorWord));
  return rec.String(r.variable).String(r.operand);
}

Folder& AddCondition(Folder& event, const ConditionRecord& r, uint32_t fileVersion, size_t keep) {
  return AddClassRecord(event, 23, Encode(r, fileVersion), keep);
}

Folder& AddEventList(Folder& owner) { return owner.Unnamed(); }

// With no delays the event gets no data entry at all, rather than an empty one.
Folder& AddEvent(Folder& list, const std::vector<int32_t>& delays) {
  Folder& e = list.Class(3, 0);
  Record r;
  for (int32_t d : delays) r.I32(d);
  if (!delays.empty()) e.Data(r);
  return e;
}

Folder& AddEventMap(Folder& owner, const std::vector<int16_t>& indices) {
  Folder& m = owner.Unnamed();
  Record r;
  for (int16_t i : indices) r.I16(i);
  if (!indices.empty()) m.Data(r);
  return m;
}

Folder& AddAutoStartTrigger(Folder& map) { return map.Class(3, 22); }

Folder& AddDropTrigger(Folder& map, const Code8& dropped, size_t keep) {
  Record r;
  PutCode(r, dropped);
  return AddClassRecord(map, 16, r, keep);
}

Folder& AddKeyboardTrigger(Folder& map, uint16_t key, size_t keep) {
  return AddClassRecord(map, 15, Record().U16(key), keep);
}

Folder& AddMouseTrigger(Folder& map, int16_t mouseCode, size_t keep) {
  return AddClassRecord(map, 14, Record().I16(mouseCode), keep);
}

Folder& AddSyncTrigger(Folder& map, int32_t cue, const Code8& source, size_t keep) {
  Record r;
  r.I32(cue);
  PutCode(r, source);
  return AddClassRecord(map, 17, r, keep);
}

// The target and code are fixed for this action; the destination travels separately in targetPage
// and targetView.
Folder& AddGotoPage(Folder& event, const Code8& targetPage, bool withExtra, const Code8& targetView) {
  GotoPageRecord g;
  g.common.target = {0, 0, 1};
  g.common.code = 101;
  g.targetView = targetView;
  g.targetPage = targetPage;
  return AddAction(event, kGotoPageType, g, withExtra);
}

// The record is taken by value because its target and code are overwritten here; whatever the
// caller set in those two is ignored.
Folder& AddStoreInformation(Folder& event, StoreInfoRecord record, bool withExtra) {
  record.common.target = {0, 0, 4};
  record.common.code = 802;
  return AddAction(event, kStoreInfoType, record, withExtra);
}

Folder& AddSetVariable(Folder& event, const std::string& variable, const std::string& text, bool replace,
                       bool withExtra) {
  StoreInfoRecord s;
  s.sourceKind = 0;
  s.sourceText = text;
  s.variableName = variable;
  s.replace = replace ? 1 : 0;
  return AddStoreInformation(event, s, withExtra);
}

Folder& AddResetScores(Folder& event, bool withExtra) {
  ActionCommon a;
  a.target = {0, 0, 4};
  a.code = 801;
  return AddAction(event, kPlainActionType, a, withExtra);
}

Folder& AddScore(Folder& event, uint8_t correct, int32_t value, bool withExtra) {
  ScoreRecord s;
  s.common.target = {0, 0, 4};
  s.common.code = 800;
  s.correct = correct;
  s.value = value;
  return AddAction(event, kScoreType, s, withExtra);
}

// The event list must come before the map, as both are unnamed. The list's pointer is kept while
// the map is added to the same parent, so folders must not move when they gain siblings.
ObjectFolders AddObjectWithEvents(Folder& owner, int16_t category, int16_t type, int32_t number,
                                  const std::vector<int16_t>& mapIndices) {
  ObjectFolders f;
  f.object = &owner.Object(category, type, number);
  f.events = &AddEventList(*f.object);
  f.map = &AddEventMap(*f.object, mapIndices);
  return f;
}

// The unnamed children follow in a fixed order: palette, dictionary, browser flag, properties. The
// palette exists just at colour depth 8, so the dictionary is the second child there and the first
// at other depths.
Folder& AddPublication(Container& c, const PublicationRecord& r) {
  Folder& pub = c.Slot(0).Object(0, 1, r.number);
  pub.Data(Record().U32(r.colourDepth));
  if (r.colourDepth == 8) {
    Record pal;
    const std::vector<uint32_t> entries = r.palette.value_or(std::vector<uint32_t>{});
    // A count of zero or more is written as given, even if it differs from the entries that
    // follow: 256 with two entries writes 256 and then two colours. A negative count uses the real
    // number.
    pal.I32(r.paletteCount >= 0 ? r.paletteCount : int32_t(entries.size()));
    for (uint32_t e : entries) pal.U32(e);
    pub.Unnamed().Data(pal);
  }
  Record dict;
  // The length goes in even for an empty dictionary, so its folder holds a zero count instead of
  // no data.
  dict.U32(uint32_t(r.dictionary.size()));
  if (!r.dictionary.empty()) dict.Raw(r.dictionary);
  pub.Unnamed().Data(dict);
  pub.Unnamed().Data(Record().U8(r.browserFlag));
  const PublicationProperties& p = r.properties;
  Folder& props = pub.Unnamed();
  Record head;
  head.U8(p.caption).String(p.title).U32(p.border).I32(p.positionX).I32(p.positionY);
  head.I32(p.clientWidth).I32(p.clientHeight).U8(p.switchDisplayMode).U8(p.fullScreen).U32(p.windowStyle);
  head.U32(p.flags).U32(p.idleSeconds);
  PutCode(head, p.idlePage);
  PutCode(head, p.exitPage);
  head.I32(p.exitDelay).String(p.exitPassword).U8(p.displayMode);
  // A keep shorter than the head drops the window colour and character set before cutting; a
  // longer one can end within them, as head size plus 4 keeps the colour alone.
  const bool cut = p.keep < head.size();
  Record data = head;
  if (!cut) data.U32(p.windowColour).U16(p.characterSet);
  DataUnlessEmpty(props, Cut(data, p.keep));
  // The cursors are child folders, so they are added even when keep has shortened or emptied the
  // properties data.
  if (p.withCursors) {
    AddExternalResource(props, p.cursor.fileName, p.cursor.locationKind, p.cursor.type);
    AddExternalResource(props, p.busyCursor.fileName, p.busyCursor.locationKind, p.busyCursor.type);
  }
  return pub;
}

Record Encode(const ChapterProperties& p) {
  return Record()
      .I32(p.maxWidth)
      .I32(p.maxHeight)
      .U8(p.ownWindow)
      .U8(p.caption)
      .String(p.title)
      .U32(p.border)
      .I32(p.positionX)
      .I32(p.positionY)
      .I32(p.windowWidth)
      .I32(p.windowHeight)
      .U32(p.windowStyle)
      .U8(p.keepAspect);
}

Folder& AddChapter(Folder& publication, int32_t number, const ChapterProperties& p) {
  Folder& chapter = publication.Object(0, 2, number);
  DataUnlessEmpty(chapter.Unnamed(), Cut(Encode(p), p.keep));
  return chapter;
}

// The jump target is present unless the delay is -1, so a reader must take the delay first to know
// where soundStops lies. A delay of 0 still writes the target.
Record Encode(const PageRecord& p) {
  Record r;
  r.I32(p.windowColour).I32(p.left).I32(p.top).I32(p.right).I32(p.bottom).String(p.name).I32(p.jumpDelay);
  if (p.jumpDelay != -1) PutCode(r, p.jumpTarget);
  r.U8(p.soundStops);
  return r;
}

// Both transition folders are made even for a page without effects, so the event list is the third
// unnamed child and the map the fourth.
PageFolders AddPage(Folder& chapter, int32_t number, const PageRecord& p) {
  PageFolders f;
  f.page = &chapter.Object(0, 4, number);
  DataUnlessEmpty(*f.page, Cut(Encode(p), p.keep));
  AddFXParams(*f.page, p.inName, p.inRecord);
  AddFXParams(*f.page, p.outName, p.outRecord);
  f.events = &AddEventList(*f.page);
  f.map = &AddEventMap(*f.page, p.mapIndices);
  return f;
}

}  // namespace orv::writer
