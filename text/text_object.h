// Text objects: hot spots that show rich text in their rectangle. They
// scroll by lines, paragraphs and pages and keep a linked scroll bar in
// step, load their content from an external RTF or plain-text file, show
// variables in variable fields, carry hypertext links with triggers of
// their own, highlight their text in time with a narration sound, and edit
// a variable as entry fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/hot_spot.h"
#include "text/rich_text.h"
#include "text/text_properties.h"

class ORVGraphicalObjectAction;
class ORVVariable;

class ORVText : public ORVHotSpot, public KZRichText {
 public:
  using ORVTextProperties = ::ORVTextProperties;
  using ORVHypertextLink = ::ORVHypertextLink;

  // A single-line entry field's box is this wide, so its text never wraps.
  static constexpr int32_t kUnwrappedWidth = 10000000;
  // The largest external text file read.
  static constexpr int64_t kMaxExternalTextBytes = 16 * 1024 * 1024;

  ORVText(uint32_t classId, int32_t number);
  ~ORVText() override;

  // ---- the object face
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Attach(ORVPageInstance* instance, int32_t flag) override;
  void Detach(int32_t flag) override;
  void Show(int32_t depth) override;
  void Hide(int32_t depth) override;
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  void SetRect(const ORVRect& rect) override;
  int32_t GetContentHeight(int32_t width) override;
  BOOL IsDynamic() override;
  BOOL IsEmpty(BOOL deep) override;
  void ComputeFlags() override;
  BOOL HandleMouseMove(ORVGraphicalObjectAction* action) override;
  void OnLeftDown(int32_t modifiers) override;
  void OnLeftClick(int32_t modifiers) override;
  void OnRightDown(int32_t modifiers) override;
  void OnRightClick(int32_t modifiers) override;
  void OnMouseEnter(int32_t modifiers) override;
  void OnMouseLeave(int32_t modifiers) override;

  virtual BOOL GetCharacterRect(ORVRect* rect, int32_t position) { return GetPositionRect(rect, position); }
  virtual const Run* FindLaidOutRun(int32_t position, int32_t* runStart, const Line** line) {
    return KZRichText::FindLaidOutRun(position, runStart, line);
  }
  virtual ORVTextProperties* GetTextProperties() = 0;

  // ---- the rich-text face: variable fields and double word spacing
  void CopyRuns(Run* first, Run** out, Run* stop) override;
  int32_t MeasureRun(Run* run, int32_t maxWidth) override;

  // ---- scrolling
  void ScrollToLine(int32_t line);
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void PreviousParagraph();
  void NextParagraph();
  // The line at the top of the box, and whether the origin is on its top.
  int32_t GetTopLine(bool* exact);
  void NotifyScrollBar();
  int32_t GetVisibleHeight() const;

  // ---- narration
  void StartNarration();
  void StopNarration();
  void NextSyncStep();

  // ---- links
  // Replaces the link's tag effect by the style of its state and redraws.
  void ApplyStateStyle(ORVHypertextLink& link);
  void SetOverLink(int32_t on) { overLink = on; }
  int32_t IsOverLink() const { return overLink; }

  // ---- the entry field (text/entry_field.cpp)
  BOOL OnFieldMouseDown(const ORVPoint& point);
  BOOL OnFieldMouseMove(const ORVPoint& point);
  BOOL OnFieldMouseUp(const ORVPoint& point);
  // Virtual key codes; every key is taken.
  BOOL FieldKeyDown(WPARAM key);
  // FALSE for an Enter a single-line field does not take.
  BOOL FieldCharacter(WPARAM code);
  // Places, creates or destroys the platform caret; scroll keeps it in view.
  void UpdateCaret(int32_t scroll);
  void DestroyCaret();
  void EnsureVisible(int32_t position);
  // Moves a position out of a variable field; true when it moved it.
  bool SkipVariableField(int32_t* position, bool backward);
  void CommitVariable();
  void LeaveField(int32_t moveOn);
  void TakeFocus();
  int32_t IsFocused() const { return focused; }
  int32_t IsSelecting() const { return selecting; }
  int32_t IsCaretShown() const { return caretShown; }

  // ---- set up
  void SetUpBox();
  void LoadExternalText();

  // ---- state
  int32_t GetCurrentPage() const { return currentPage; }
  int32_t GetPageCount() const { return pageCount; }
  const std::vector<int32_t>& GetPageTops() const { return pageTops; }
  const std::vector<int32_t>& GetPageHeights() const { return pageHeights; }
  int32_t GetMarginX() const { return marginX; }
  int32_t GetMarginY() const { return marginY; }
  int32_t IsNarrationRunning() const { return narrationRunning; }
  int32_t GetNarrationStep() const { return narrationStep; }
  uint8_t HasSmoothedDrawing() const { return smoothedDrawing; }

 protected:
  ORVText(const ORVText& source);

 private:
  void ResetFields();
  void ComputePages();
  void DrawText(const ORVRect& clip, ORVDrawContext* context);
  // The text box in page coordinates: the rectangle shrunk by the margins.
  ORVRect TextBox() const;
  void SubstituteFields(Run* chain, Run* stop);
  // One space's width in the run's font times the run's spaces.
  int32_t DoubledSpacing(Run* run);
  bool HasLinks();
  BOOL HandleLinks(ORVGraphicalObjectAction* action);
  void FireLinkTrigger(ORVHypertextLink& link, int32_t mouseCode, int32_t modifiers);
  void ApplyThumbPosition(double position);
  void VariableChanged(ORVObjectAction* action);
  void RemoveNarrationHighlights();
  // Turns the page by delta when that stays within the pages; paged only.
  bool TurnPage(int32_t delta);
  void PostToSound(uint32_t verb);
  bool IsPaged();
  // The scroll bar the properties name, or null.
  bool HasScrollBar();

  // The entry field's share of the actions: pointer, keys.
  BOOL FieldPointerAction(ORVGraphicalObjectAction* action);
  BOOL FieldKeyAction(ORVObjectAction* action);
  void FieldFocusLost();
  bool IsFieldFlagSet(uint32_t flag);
  bool IsSingleLineField();
  // An action's page point in the text box's coordinates.
  ORVPoint FieldPoint(const ORVGraphicalObjectAction& action) const;
  bool StepPosition(WPARAM key, bool ctrl, int32_t* position);
  void DeleteAtCaret(WPARAM key);
  void MoveByKey(WPARAM key);
  // The text of all runs without the final paragraph mark.
  std::string FieldText() const;
  // The variable the field is bound to, created when missing; null without a name.
  ORVVariable* BoundVariable();
  // The whole text from the variable; keepSelection restores the selection and redraws.
  void LoadFieldText(bool keepSelection);
  void ReloadField(const KZString& changed);

  int32_t focused = 0;
  int32_t selecting = 0;
  int32_t caretShown = 0;
  int32_t caretHeight = 0;
  int32_t narrationRunning = 0;
  int32_t narrationStep = 0;
  uint32_t narrationStart = 0;
  int32_t currentPage = 0;
  int32_t pageCount = 0;
  std::vector<int32_t> pageTops;
  std::vector<int32_t> pageHeights;
  int32_t marginX = 0;
  int32_t marginY = 0;
  int32_t overLink = 0;
  uint8_t smoothedDrawing = 0;
  // An Enter key moved the focus here: its character is not this field's.
  int32_t swallowEnter = 0;
};

class ORVPlayerText : public ORVText {
 public:
  ORVPlayerText(uint32_t classId, int32_t number) : ORVText(classId, number) {}
  ~ORVPlayerText() override = default;

  ORVObject* Clone() const override;
  ORVTextProperties* GetTextProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }

 private:
  ORVPlayerText(const ORVPlayerText& source);

  ORVTextProperties properties;
};
