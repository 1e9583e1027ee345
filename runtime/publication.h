// The root of the document tree: chapters, the properties that govern the
// show, the colour depth and palette, and the page lookups of the page
// change.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "orvfile/resource_identifier.h"
#include "orvfile/string.h"
#include "platform/types.h"
#include "runtime/action_receiver.h"
#include "runtime/bookmarks.h"
#include "runtime/launch_manager.h"
#include "runtime/links.h"
#include "runtime/object.h"
#include "runtime/object_container.h"

class ORVChapter;
class ORVPage;
class ORVPalette;

namespace orv::classid {
constexpr uint32_t kPublication = 0u | 1u << 16;
}  // namespace orv::classid

class ORVPublication : public ORVRecursiveObjectContainer, public ORVActionReceiver, public ORVPublicationLink {
 public:
  class ORVPublicationProperties : public ORVObjectProperties {
   public:
    ORVPublicationProperties() : ORVObjectProperties(0, 0) {}
    ORVPublicationProperties(const ORVPublicationProperties&) = delete;
    ORVPublicationProperties& operator=(const ORVPublicationProperties&) = delete;
    // Its own folder is open.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override;
    void CopyFrom(const ORVObjectProperties& other) override;

    uint8_t fullScreen = 1;
    uint8_t caption = 1;
    uint8_t switchDisplayMode = 0;
    uint32_t border = 1;
    int32_t positionX = 0, positionY = 0;
    int32_t clientWidth = 640, clientHeight = 480;
    ORVString title;
    uint32_t windowStyle = 0xCB0000;
    uint32_t flags = 0x30;
    uint32_t idleSeconds = 600;
    ORVObjectCode idlePage{0, 0, 0};
    ORVObjectCode exitPage{0, 0, 0};
    int32_t exitDelay = 30;
    ORVString exitPassword;
    ORVExternalResourceIdentifier cursor;
    ORVExternalResourceIdentifier busyCursor;
    uint8_t displayMode = 0;
    uint32_t windowColour = 0;
    uint16_t characterSet = 0;
  };

  ORVPublication(uint32_t classId, int32_t number);
  ~ORVPublication() override;

  BOOL AcceptsChild(uint32_t classId) override { return classId == (0u | 2u << 16) ? TRUE : FALSE; }
  ORVObjectProperties* GetProperties() override = 0;
  virtual BOOL FindPage(const ORVObjectCode& page, ORVPage** out);
  BOOL SelfCheck() override { return code.type == 1 ? TRUE : FALSE; }
  virtual int32_t GetColourDepth() = 0;
  ORVPalette* GetPalette() override = 0;
  virtual ORVPublicationProperties* GetPublicationProperties() = 0;
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;

  BOOL NextPage(const ORVObjectCode& page, ORVPage** out);
  BOOL PreviousPage(const ORVObjectCode& page, ORVPage** out);
  ORVObjectCode GetFirstPageCode() override;
  BOOL GetWindowRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
  void GetWindowStyle(uint32_t& style);
  void GetTitle(ORVString& title, bool& captioned);
  uint32_t GetWindowColour();
  BOOL AllowsSeveralBookmarks() { return Flag(0x100); }
  BOOL EscapeExits() { return Flag(0x10); }
  BOOL CloseBoxExits() { return Flag(0x20); }
  BOOL StaysOnTop() { return Flag(0x200); }
  BOOL ScrollsByPointer();
  void LoadPageObjects(ORVFile& file, ORVPage* page);

  // The chapters among the children, in order.
  std::vector<ORVChapter*> GetChapters();

  // ORVPublicationLink
  const ORVPublicationSettings& GetSettings() override;
  void SetFileName(const char* name) override { fileName = name ? name : ""; }
  ORVActionReceiver* GetReceiver() override { return this; }
  ORVCodedObject* FindObject(const ORVObjectCode& code) override;

  const ORVString& GetFileName() const { return fileName; }
  ORVBookmarks& GetBookmarks() { return bookmarks; }
  ORVLaunchManager& GetLaunchManager() { return launchManager; }

 protected:
  BOOL Flag(uint32_t bit) {
    ORVPublicationProperties* p = GetPublicationProperties();
    return p && (p->flags & bit) ? TRUE : FALSE;
  }

  ORVString fileName;
  ORVPublicationSettings settings;
  // After the file name: the bookmarks write their file, named after it,
  // when they go.
  ORVBookmarks bookmarks;
  ORVLaunchManager launchManager;

 private:
  // Where every page sits among the chapters' children, so that lookups
  // by code and steps to a neighbour cost the same however long the
  // chapters are. Rebuilt after the chapters or their children change.
  struct PagePlace {
    int32_t chapter;
    int32_t child;
  };
  struct PageIndex {
    bool built = false;
    uint32_t version = 0;
    std::vector<ORVChapter*> chapters;
    // Per chapter, its children in order; null where a child is no page.
    std::vector<std::vector<ORVPage*>> pages;
    // By page code: the first place in chapter order, and the last.
    std::unordered_map<uint64_t, PagePlace> first;
    std::unordered_map<uint64_t, PagePlace> last;
  };
  const PageIndex& Index();
  // The page one step forward from the first place of `wanted`, or back
  // from its last: within the chapter, else at the near end of the next
  // (or previous) chapter.
  BOOL PageBeside(const ORVObjectCode& wanted, ORVPage** out, bool forward);

  PageIndex pageIndex;
};

class ORVPlayerPublication : public ORVPublication {
 public:
  // Makes the palette object from the stored entries (the drawing layer's);
  // without one the publication has no palette object.
  typedef ORVPalette* (*PaletteMaker)(const std::vector<uint32_t>* entries);
  typedef void (*PaletteDeleter)(ORVPalette* palette);
  static void SetPaletteMaker(PaletteMaker maker, PaletteDeleter deleter);
  // Whether the screen is palette-based; answered by the display.
  static bool ScreenHasPalette();

  ORVPlayerPublication();
  ORVPlayerPublication(uint32_t, int32_t) : ORVPlayerPublication() {}
  ~ORVPlayerPublication() override;

  void Read(ORVFile& file) override;
  ORVObjectProperties* GetProperties() override { return &properties; }
  int32_t GetColourDepth() override { return colourDepth; }
  ORVPalette* GetPalette() override { return palette; }
  ORVPublicationProperties* GetPublicationProperties() override { return &properties; }

  // The entries of the stored palette (depth 8); empty otherwise.
  const std::vector<uint32_t>& GetPaletteEntries() const { return paletteEntries; }
  bool UsesDefaultPalette() const { return defaultPalette; }
  const std::vector<uint8_t>& GetSearchDictionary() const { return searchDictionary; }
  uint8_t GetBrowserContainerFlag() const { return browserFlag; }

 private:
  ORVPublicationProperties properties;
  int32_t colourDepth = 24;
  ORVPalette* palette = nullptr;
  std::vector<uint32_t> paletteEntries;
  bool defaultPalette = false;
  std::vector<uint8_t> searchDictionary;
  uint8_t browserFlag = 0;
};

namespace orv::text {
// The character set the publication prefers for text fonts.
uint16_t GetPublicationCharacterSet();
}  // namespace orv::text
