// Actions: a record naming a receiver (by address), a verb and the place it
// concerns, with the action classes whose fields belong to the player core.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "orvfile/coded_object.h"
#include "orvfile/object_code.h"
#include "orvfile/string.h"
#include "platform/types.h"

class ORVFile;
class ORVPageInstanceLink;
class ORVRecordReader;

// Every verb the system uses.
namespace orv::action {
enum : uint32_t {
  kLeftDown = 2, kLeftUp = 3, kLeftDoubleClick = 4, kRightDown = 5, kRightUp = 6, kRightDoubleClick = 7,
  kMouseMove = 8, kKeyDown = 9, kKeyUp = 10, kCharacter = 11, kShowObject = 12, kHideObject = 13,
  kFocusLost = 16, kCaptureReleased = 17, kHideFinished = 18, kBringToFront = 19, kRestoreZOrder = 20,
  kShowFinished = 21, kMouseMoveAfter = 22,
  kBeep = 100, kGoToPage = 101, kRequestExit = 102, kExit = 103, kCloseView = 104, kOpenSearcher = 105,
  kPlay = 200, kStop = 201, kPause = 202, kResume = 203, kSeek = 204, kNextSlide = 205, kPreviousSlide = 206,
  kLastSlide = 207, kFirstSlide = 208, kShowSlide = 209, kPlayFromSlide = 210,
  kSetVolume = 300, kSlideTick = 400,
  kLineUp = 502, kLineDown = 503, kPageUp = 504, kPageDown = 505, kPreviousParagraph = 506,
  kNextParagraph = 507, kNextSyncStep = 510, kScrollToTop = 511, kScrollToBottom = 512, kScrollToLine = 513,
  kScrollStateChanged = 600, kBarLineUp = 601, kBarPageUp = 602, kBarParagraphUp = 603, kBarLineDown = 604,
  kBarPageDown = 605, kBarParagraphDown = 606, kBarThumbMoved = 607, kBarArrowUp = 608, kBarArrowDown = 609,
  kSyncStarted = 700, kSyncStopped = 701,
  kAddScore = 800, kResetScores = 801, kStoreInformation = 802, kVariableChanged = 803,
  kPrint = 900,
  kAddBookmark = 950, kBookmarkDialog = 951, kNextBookmark = 952, kPreviousBookmark = 953,
  kGoToBookmark = 954, kClearBookmarks = 955,
  kBrowserCommand = 980, kLaunch = 1000, kOpenUrl = 1001,
  kStopWave = 1100, kStopMidi = 1101, kStopCD = 1102, kFadeStepWave = 1103, kFadeStepMidi = 1104,
  kFadeStepCD = 1105, kWaveStarted = 1106, kWaveStopped = 1107, kMidiStarted = 1108, kMidiStopped = 1109,
  kCDStarted = 1110, kCDStopped = 1111,
  kAutoRepeat = 20000,
};
}  // namespace orv::action

// Class ids (category | type << 16) of the action records.
namespace orv::classid {
constexpr uint32_t Make(uint16_t category, uint16_t type) { return uint32_t(category) | uint32_t(type) << 16; }
constexpr uint32_t kObjectAction = Make(3, 1);
constexpr uint32_t kGraphicalObjectAction = Make(3, 2);
constexpr uint32_t kGotoPageAction = Make(3, 3);
constexpr uint32_t kScoreAction = Make(3, 18);
constexpr uint32_t kStoreInfoAction = Make(3, 19);
constexpr uint32_t kPrinterAction = Make(3, 20);
constexpr uint32_t kLaunchAction = Make(3, 21);
constexpr uint32_t kBookmarkAction = Make(3, 24);
constexpr uint32_t kBrowserAction = Make(3, 25);
constexpr uint32_t kFrameStreamAction = Make(3, 26);
}  // namespace orv::classid

class ORVObjectAction : public ORVFileDataObject {
 public:
  ORVObjectAction();  // a plain action, (3,1)
  ORVObjectAction(uint32_t classId, int32_t number);
  ORVObjectAction(const ORVObjectAction&) = default;
  ORVObjectAction& operator=(const ORVObjectAction&) = default;
  ~ORVObjectAction() override = default;

  void Read(ORVFile& file) override;
  int32_t IsValid() override { return TRUE; }
  virtual BOOL ReservedCheck() { return TRUE; }
  // A new copy of the same class, owned by the caller.
  virtual ORVObjectAction* Clone() const;
  // Addresses the action to the instance's view and page.
  virtual BOOL BindToPageInstance(ORVPageInstanceLink* instance);

  // The part every action record starts with.
  void ReadFields(ORVRecordReader& reader);

  ORVObjectCode target{0, 0, 0};
  uint32_t actionCode = 0;
  ORVObjectCode viewCode{0, 0, 0};
  ORVObjectCode pageCode{0, 0, 0};
  int32_t extraValue = 0;

 protected:
  // Opens the record's folder, reads the common part and then ReadOwn with
  // the same reader; a required field that ran short drops the record.
  void ReadRecord(ORVFile& file);
  virtual void ReadOwn(ORVRecordReader&) {}
};

// Relative page requests: a go-to-page target (0,0,n) with these n.
namespace orv::relative {
enum : int32_t {
  kNextPage = 8, kPreviousPage = 9, kHistoryBack = 10, kHistoryForward = 11, kRandomPage = 15,
  kNextRandomPage = 16,
};
constexpr ORVObjectCode Request(int32_t n) { return ORVObjectCode(0, 0, n); }
// n when code is a relative request (0,0,n), else 0.
constexpr int32_t RequestOf(const ORVObjectCode& code) {
  return code.category == 0 && code.type == 0 ? code.number : 0;
}
}  // namespace orv::relative

class ORVPlayerGotoPageAction : public ORVObjectAction {
 public:
  ORVPlayerGotoPageAction();
  ORVPlayerGotoPageAction(uint32_t classId, int32_t number);
  // A request as the system builds it: `verb` (go-to-page, or an exit verb)
  // addressed to the player, concerning no view or page of its own (set
  // viewCode and pageCode to tie it to a shown page).
  ORVPlayerGotoPageAction(uint32_t verb, const ORVObjectCode& targetPage,
                          const ORVObjectCode& targetView = orv::code::kAnyView);
  ORVObjectAction* Clone() const override { return new ORVPlayerGotoPageAction(*this); }

  ORVObjectCode targetViewCode{-1, -1, -1};
  // A page's code, or a relative request (0,0,n).
  ORVObjectCode targetPageCode{-1, -1, -1};

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVPrinterAction : public ORVObjectAction {
 public:
  ORVPrinterAction(uint32_t classId, int32_t number);
  ORVObjectAction* Clone() const override { return new ORVPrinterAction(*this); }

  ORVObjectCode printPageCode{-1, -1, -1};
  uint32_t printFlags = 0;
  ORVString textFileName;
  uint8_t option1 = 0;
  uint8_t option2 = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVBrowserAction : public ORVObjectAction {
 public:
  enum SubOperation { kNavigate = 0, kNavigateToVariable = 1, kStop = 2, kBack = 3, kForward = 4, kHome = 5, kPollBusy = 6 };
  ORVBrowserAction(uint32_t classId, int32_t number);
  ORVObjectAction* Clone() const override { return new ORVBrowserAction(*this); }

  int32_t subOperation = 0;
  ORVString text;
  int32_t addressKind = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVFrameStreamObjectAction : public ORVObjectAction {
 public:
  ORVFrameStreamObjectAction(uint32_t classId, int32_t number);
  ORVObjectAction* Clone() const override { return new ORVFrameStreamObjectAction(*this); }

  int32_t number = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

// ---- scroll actions: exchanged by scroll bars and the objects they drive
namespace orv::classid {
constexpr uint32_t kScrollbarObjectAction = Make(3, 13);
}  // namespace orv::classid

// What a scroll bar asks of its target, or what the target reports of its
// scrolling. The flags say which: the bar sends kPageUpFlag, kPageDownFlag
// or kThumbFlag, a target reports kStateFlags; 0 carries no state.
class ORVScrollbarObjectAction : public ORVObjectAction {
 public:
  enum Flags : uint16_t { kPageUpFlag = 0x2, kPageDownFlag = 0x10, kThumbFlag = 0x100, kStateFlags = 0x300 };
  ORVScrollbarObjectAction();
  ORVScrollbarObjectAction(uint32_t classId, int32_t number);
  ORVObjectAction* Clone() const override { return new ORVScrollbarObjectAction(*this); }

  uint16_t flags = 0;
  uint16_t secondWord = 0;
  double position = 0.0;     // 0..1
  double visibleSize = 0.1;  // the visible fraction, 0..1

 protected:
  // Every field tolerant; a record without the visible size shows it all.
  void ReadOwn(ORVRecordReader& reader) override;
};
// ---- end of scroll actions

class ORVLaunchAction : public ORVObjectAction {
 public:
  ORVLaunchAction(uint32_t classId, int32_t number);
  ORVObjectAction* Clone() const override { return new ORVLaunchAction(*this); }

  ORVString file;
  ORVString secondName;
  ORVString folder;
  ORVString parameters;
  ORVString thirdName;
  ORVString locationWord;  // "CDROM", "PUBDIR" or anything else
  uint8_t reservedByte = 0;
  uint8_t quitAfterLaunch = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVBookmarkAction : public ORVObjectAction {
 public:
  ORVBookmarkAction(uint32_t classId, int32_t number);
  ORVObjectAction* Clone() const override { return new ORVBookmarkAction(*this); }

  ORVObjectCode bookmarkPageCode{-1, -1, -1};

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVScoreObjectAction : public ORVObjectAction {
 public:
  ORVScoreObjectAction();
  ORVObjectAction* Clone() const override { return new ORVScoreObjectAction(*this); }

  uint8_t correct = 0;
  int32_t value = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVStoreInfoObjectAction : public ORVObjectAction {
 public:
  enum SourceKind { kText = 0, kVariable = 1, kTextFile = 2 };
  ORVStoreInfoObjectAction();
  ORVObjectAction* Clone() const override { return new ORVStoreInfoObjectAction(*this); }

  int32_t sourceKind = 0;
  ORVString sourceText;
  ORVString fileName;
  uint8_t askForFile = 0;
  ORVString variableName;
  uint8_t replace = 0;
  uint8_t sourceInTemp = 0;
  uint8_t fileInTemp = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

// A pointer action at a page object (press, release, double click, move,
// capture lost), built by the run view; the modifier bits are never stored.
class ORVGraphicalObjectAction : public ORVObjectAction {
 public:
  enum Modifier : int32_t { kCtrl = 1, kAlt = 2, kShift = 4 };
  ORVGraphicalObjectAction();
  ORVGraphicalObjectAction(uint32_t classId, int32_t number);
  explicit ORVGraphicalObjectAction(const ORVRect& pageRect);
  ORVObjectAction* Clone() const override { return new ORVGraphicalObjectAction(*this); }

  int32_t x = -1;
  int32_t y = -1;
  ORVRect pageRect{0, 0, -1, -1};
  int32_t modifiers = 0;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

// Built by the run view from window messages; never read from a file.
class ORVKeyboardObjectAction : public ORVObjectAction {
 public:
  ORVKeyboardObjectAction() : ORVObjectAction(0, 0) {}
  ORVObjectAction* Clone() const override { return new ORVKeyboardObjectAction(*this); }

  int32_t key = 0;
  int32_t keyFlags = 0;
};

// Built by objects when a medium starts or stops.
class ORVSynchronizationObjectAction : public ORVObjectAction {
 public:
  ORVSynchronizationObjectAction() : ORVObjectAction(0, 0) {}
  ORVObjectAction* Clone() const override { return new ORVSynchronizationObjectAction(*this); }

  ORVObjectCode source{-1, -1, -1};
};

// Built by the variables on every change.
class ORVVariableChangedAction : public ORVObjectAction {
 public:
  ORVVariableChangedAction() : ORVObjectAction(0, 0) {}
  ORVObjectAction* Clone() const override { return new ORVVariableChangedAction(*this); }

  ORVString variableName;
};

// ---- Sound actions ----------------------------------------------------------

namespace orv::classid {
constexpr uint32_t kSoundObjectAction = Make(3, 4);
}  // namespace orv::classid

// The channels a sound action names, as bits.
namespace orv::channel {
enum : uint8_t { kWave = 1, kMidi = 2, kCD = 4, kAll = 7 };
}  // namespace orv::channel

// Play, Stop and SetVolume for sound objects and the sound manager; which
// fields count depends on the verb.
class ORVSoundObjectAction : public ORVObjectAction {
 public:
  ORVSoundObjectAction();
  ORVSoundObjectAction(uint32_t classId, int32_t number);
  // The base and, by verb, exactly that verb's fields.
  ORVObjectAction* Clone() const override;

  // Play
  int32_t start = 0;
  int32_t end = -1;
  int16_t loops = 0;
  // Stop and SetVolume
  int32_t fadeTime = 0;
  uint8_t channels = orv::channel::kAll;
  // SetVolume
  uint8_t relative = 0;
  int16_t volume = 100;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

// ---- Video actions ----------------------------------------------------------

namespace orv::classid {
constexpr uint32_t kVideoObjectAction = Make(3, 5);
}  // namespace orv::classid

// Play (first = from, second = to, in ms), Seek (first = value in ms,
// second = kind: 0 absolute, 1 from the current position, 2 from the end)
// and Stop for video objects; -1 where a value is not given.
class ORVVideoObjectAction : public ORVObjectAction {
 public:
  ORVVideoObjectAction() : ORVObjectAction(orv::classid::kVideoObjectAction, 0) {}
  ORVVideoObjectAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}
  ORVObjectAction* Clone() const override { return new ORVVideoObjectAction(*this); }

  int32_t first = -1;
  int32_t second = -1;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};
