// KZRichText: styled text in runs, laid out into lines for a box. The model
// is a chain of runs in normal form; layout works on copies of the runs,
// measured in fonts from the program-wide font cache. Positions are half
// positions: character i has its leading edge at 2i and its trailing edge
// at 2i + 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/point.h"
#include "library/rect.h"
#include "library/string.h"
#include "platform/gdi/gdi.h"

class ORVDrawContext;

class KZRichText {
 public:
  class TagSet;
  class TabList;
  class TextStyle;
  class TagEffectStyle;
  class FontItem;
  class FontList;
  struct Run;
  struct Line;

  KZRichText();
  // Virtual so that owners of derived texts may delete them through this base.
  virtual ~KZRichText();
  KZRichText(const KZRichText&) = delete;
  KZRichText& operator=(const KZRichText&) = delete;

  // Deep-copies the runs from first up to, not including, stop (null: to the
  // end) into *out, in normal form with tab splitting.
  virtual void CopyRuns(Run* first, Run** out, Run* stop);
  // Measures run in its font; answers how many characters fit maxWidth.
  virtual int32_t MeasureRun(Run* run, int32_t maxWidth);

  // Settings.
  void SetBoxSize(int32_t width, int32_t height);
  void GetBoxSize(int32_t* width, int32_t* height) const;
  void SetOrigin(int32_t x, int32_t y);
  void GetOrigin(int32_t* x, int32_t* y) const;
  void SetVerticalAlignment(int32_t alignment) { verticalAlignment = alignment; }
  int32_t GetVerticalAlignment() const { return verticalAlignment; }
  void SetPartialDraw(int32_t on) { partialDraw = on; }
  int32_t GetPartialDraw() const { return partialDraw; }
  void SetTabInterval(int32_t interval) { tabInterval = interval; }
  int32_t GetTabInterval() const { return tabInterval; }
  void SetShadowOffset(int32_t x, int32_t y);
  void GetShadowOffset(int32_t* x, int32_t* y) const;
  void SetBaseStyle(const TextStyle& style);
  void GetBaseStyle(TextStyle* style) const;
  int32_t GetVerticalResolution() const { return verticalResolution; }

  // Layout and queries; each query lays out first when the layout is stale.
  void Layout();
  void LayoutParagraphs(int32_t from, int32_t to);
  void InvalidateLayout() { layoutValid = 0; }
  int32_t IsLayoutValid() const { return layoutValid; }
  int32_t GetLineCount();
  int32_t GetTextHeight();
  int32_t GetLineTop(int32_t line);
  int32_t GetLineHeight(int32_t line);
  // -1 for none; position -1 stands for the caret.
  int32_t GetLineOfPosition(int32_t position);
  int32_t GetLength() const;
  // After the last character: 2L (0 for an empty text), never before it.
  int32_t TextEndPosition() const { return 2 * GetLength(); }
  // The laid-out lines (laying out first when needed).
  const Line* GetLines();

  // Styles: interning and tag effects.
  TextStyle* FindStyle(const TextStyle& style) const;
  TextStyle* AddDerivedStyle(const TextStyle& style);
  void AddTagEffect(int32_t tag, const TextStyle& style);
  void RemoveTagEffect(int32_t tag);
  void CollectTags(TagSet* tags) const;
  void ApplyTagEffects();

  // Fonts for run and, when all is set, every later run without one.
  void ChooseFonts(Run* run, int32_t all);
  // The font a style resolves to.
  FontItem* FontForStyle(const TextStyle& style);
  static FontList& GetFontList();

  // The measuring context, reference-counted.
  ORVDrawContext* AcquireMeasuringDC();
  void ReleaseMeasuringDC();

  // Lends a drawing target as the measuring context for a scope, so a
  // layout made while drawing measures on the target device.
  class MeasuringDCLoan {
   public:
    MeasuringDCLoan(KZRichText& text, ORVDrawContext* target);
    ~MeasuringDCLoan();
    MeasuringDCLoan(const MeasuringDCLoan&) = delete;
    MeasuringDCLoan& operator=(const MeasuringDCLoan&) = delete;

   private:
    KZRichText& text;
    ORVDrawContext* savedContext;
    HDC savedDC;
    bool savedOwned;
    int32_t savedUsers;
  };

  // The model and layout helpers, for the editing and reading code.
  Run* GetRuns() const { return runs; }
  TextStyle* GetNamedBaseStyle() const { return namedStyles.front().get(); }
  // endsText: the chain from start runs to the end of the text, so its
  // last run is the final mark.
  void NormaliseRuns(Run* start, int32_t splitTabs, int32_t endsText = 1);
  static void SplitRun(Run* run, int32_t index);
  // A model run of length bytes; null when they hold a NUL, which would end
  // the run's text early and leave positions past its end.
  static Run* NewRun(const char* text, int32_t length, TextStyle* style);
  static void FreeRuns(Run* run);
  static void FreeLines(Line* line);

  // Most a style chain is followed; longer chains (or cycles) end there.
  static constexpr int32_t kMaxStyleChain = 64;

 protected:
  // Replaces the model chain (taking ownership); the layout goes stale.
  void ReplaceRuns(Run* chain);
  Line* LayoutLines(Run* chain, int32_t top, int32_t startsParagraph, int32_t* endTop);
  Run* BreakLine(Run* first, int32_t indent, int32_t width, Run** lineRuns);
  void LineMetrics(Line* line, int32_t indent, int32_t width);
  void AlignVertically();
  // A tab stop right of x: false when there is none.
  bool FindTabStop(int32_t x, const TabList& tabs, int32_t* kind, int32_t* position) const;

  int32_t wrapWidth = 0;
  int32_t boxWidth = 0, boxHeight = 0;
  int32_t originX = 0, originY = 0;
  int32_t partialDraw = 1;
  int32_t tabInterval = 30;
  int32_t verticalAlignment = 0;
  int32_t shadowX = 3, shadowY = 3;
  Run* runs = nullptr;
  std::vector<std::unique_ptr<TagEffectStyle>> tagEffects;
  int32_t selectionExists = 0, selectionAnchor = 0, selectionStart = 0, selectionEnd = 0;
  int32_t caretPlaced = 0, caretPosition = 0;
  Line* lines = nullptr;
  int32_t layoutValid = 0;
  int32_t incrementalRelayout = 1;
  ORVDrawContext* measuringContext = nullptr;
  int32_t measuringContextUsers = 0;
  int32_t verticalResolution = 96;
  std::vector<std::unique_ptr<TextStyle>> groupStyles;
  std::vector<std::unique_ptr<TextStyle>> derivedStyles;  // newest first
  std::vector<std::unique_ptr<TextStyle>> namedStyles;    // the base style first

 private:
  // Width of the text after a tab run up to the next tab or paragraph end
  // (for a decimal stop through the first '.').
  int32_t TabTextWidth(Run* tabRun, bool decimal);
  Line* LastLine() const;
  // MeasureRun for the line breaker: a long run's extents may cover only a
  // prefix holding the break.
  int32_t MeasureForBreak(Run* run, int32_t available);
  // What measuring a whole-measured run again as its line's last gives,
  // from its extents: a final space or mark takes no room.
  static void EndLineRun(Run* run);

  // Selects font's handle into the measuring context unless it is there.
  void SelectMeasuringFont(FontItem* font);

  HDC measuringDC = nullptr;  // the memory DC under an owned measuring context
  bool measuringOwned = false;
  HFONT measuringFont = nullptr;  // selected into the measuring context
  bool tagEffectsShown = false;   // lines carry runs re-measured by an effect
  // A model run whose first character the re-layout has counted already.
  Run* knownRun = nullptr;
  int32_t knownRunStart = 0;

  // The laid-out runs of an earlier layout, kept for the next one: a
  // re-layout reuses them, and their extents' room, instead of allocating
  // each run again.
  class RunPool {
   public:
    RunPool() = default;
    ~RunPool();
    RunPool(const RunPool&) = delete;
    RunPool& operator=(const RunPool&) = delete;
    // A run as new (its extents keep their room).
    Run* Take();
    void Give(Run* chain);
    void GiveLines(Line* chain);

   private:
    Run* spare = nullptr;
  };
  RunPool runPool;
  // SplitRun for laid-out copies: the rest comes from the pool.
  void SplitLaidOutRun(Run* run, int32_t index);
  static void SplitRunInto(Run* run, int32_t index, Run* rest);
  // Position, size, extra, font and style (not text, extents or links).
  static void CopyPlacement(const Run& from, Run* to);

  // Drawing, caret and editing
 public:
  // The three int32 of a saved selection: the anchor; the caret, else the
  // selection start, else -1; the selection end, else -1.
  struct SavedSelection {
    int32_t anchor = 0;
    int32_t position = -1;
    int32_t end = -1;
  };

  // Draws into clip (the context's page coordinates); content point (0, 0)
  // goes to (clip.left - origin x, clip.top - origin y).
  void Draw(ORVDrawContext* context, const ORVRect& clip);
  // Hit tests a point of the box; answers a half position.
  int32_t HitTest(const ORVPoint& point, int32_t* onRun, const Run** run);
  int32_t HitTestPoint(const ORVPoint& point) { return HitTest(point, nullptr, nullptr); }
  // The zero-wide caret rectangle of a position, in box coordinates.
  bool GetPositionRect(ORVRect* rect, int32_t position);
  // The model run, or the laid-out run and its line, holding a position.
  Run* FindRun(int32_t position, int32_t* runStart) const;
  const Run* FindLaidOutRun(int32_t position, int32_t* runStart, const Line** line);

  // Caret and selection; each answers failure for a position outside 0 to
  // twice the length and changes nothing then.
  bool SetCaret(int32_t position);
  bool SetAnchorAndCaret(int32_t position);
  int32_t SetAnchorAndCaretAtPoint(const ORVPoint& point);
  bool ExtendSelection(int32_t position);
  int32_t ExtendSelectionToPoint(const ORVPoint& point);
  bool SelectAll();
  void ClearSelection() { selectionExists = 0; }
  void HideCaret() { caretPlaced = 0; }
  bool GetSelection(int32_t* start, int32_t* end) const;
  bool GetCaret(int32_t* position) const;
  int32_t GetAnchor() const { return selectionAnchor; }
  bool SelectTaggedRange(int32_t tag);
  SavedSelection SaveSelection() const;
  void RestoreSelection(const SavedSelection& saved);

  // Navigation: each replaces the position and answers whether it moved.
  bool PreviousPosition(int32_t* position);
  bool NextPosition(int32_t* position);
  bool LineUpPosition(int32_t* position);
  bool LineDownPosition(int32_t* position);
  bool TextStartPosition(int32_t* position);
  bool LineStartPosition(int32_t* position);
  bool TextEndPosition(int32_t* position);
  bool LineEndPosition(int32_t* position);

  // Editing at the caret or over the selection; length -1 runs to the NUL.
  bool ReplaceSelection(const char* text, int32_t length);
  bool InsertText(const char* text) { return ReplaceSelection(text, -1); }
  bool InsertChar(char c) { return ReplaceSelection(&c, 1); }
  bool DeleteNextChar();
  void ApplyParagraphStyle(const TextStyle& style);
  bool GetSelectionStyle(TextStyle* style) const;

 private:
  bool IsValidPosition(int32_t position) const { return position >= 0 && position <= 2 * GetLength(); }
  void DrawPass(ORVDrawContext* context, const ORVRect& clip, int32_t pass, int32_t dx, int32_t dy);
  // The place of a tab run that begins its line: the line's indent.
  int32_t LineIndent(const Line* line, bool startsParagraph) const;
  // The model runs from first through last widened to whole paragraphs.
  void ApplyParagraphStyleToRuns(const TextStyle& style, Run* first, Run* last);
  // The covered model runs of the caret or the selection.
  bool CoveredRuns(Run** first, Run** last) const;
  // end of drawing, caret and editing

  // RTF
 public:
  // The whole text as RTF; the second argument is not used.
  void WriteRtf(KZString* out, int32_t unused = 0);
  // The runs under the selection as RTF (header and tables only without
  // one); with noTags the runs' tags are left out.
  void WriteSelectionRtf(KZString* out, int32_t noTags);
  // Replaces the whole text by the RTF; answers 0, leaving one empty
  // paragraph, when the text is not RTF. The second argument is not used.
  int32_t ReadRtf(const KZString& text, int32_t unused = 0);
  int32_t ReadRtf(const char* text, int32_t length);
  // Inserts RTF at the caret or over the selection and selects what it
  // inserted; answers 1, or 0 when the text does not start with "{\rtf".
  int32_t ParseRtf(const char* text, int32_t length, int32_t noTags);
  // Lengths at the vertical resolution.
  int32_t TwipsToPixels(int64_t twips) const;
  int32_t PixelsToTwips(int64_t pixels) const;

  // Deepest group nesting that keeps a style of its own; deeper groups share
  // the deepest one.
  static constexpr int32_t kMaxRtfDepth = 256;

 private:
  class RtfReader;
  class RtfWriter;
  // end RTF
};

#include "text/font_list.h"
#include "text/text_run.h"
#include "text/text_style.h"
