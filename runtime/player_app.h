// The screen saver's application: start-up, the show's message loop, the
// preview picture, the exit path and teardown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/list.h"
#include "library/string.h"
#include "runtime/player.h"
#include "runtime/search_binding.h"

class ORVCodedObject;
class ORVExternalResourceIdentifier;
class ORVPlayerFileManager;
class ORVPublicationFile;
class ORVPublicationFileLock;
class KZDialog;

class ORVPlayerApp : public ORVPlayer {
 public:
  // Makes the run view over the saver window; supplied by the view layer.
  typedef ORVViewLink* (*SaverViewFactory)(HWND saverWindow);
  static void SetSaverViewFactory(SaverViewFactory factory);
  // Makes the managers built above the player core and hands them over
  // (ORVPlayer::Adopt*): at the resource step of the start-up, and again at
  // the sound step once the publication file is open.
  enum class StartupStep { kResources, kSound };
  typedef void (*ManagerFactory)(ORVPlayerApp& app, StartupStep step);
  static void SetManagerFactory(ManagerFactory factory);
  // Paints the publication's preview picture into the preview window, from
  // BeginPaint to EndPaint; answers false, having painted nothing, when there
  // is no picture to show. Supplied by the view layer.
  typedef bool (*PreviewPainter)(ORVPlayerApp& app, HWND window);
  static void SetPreviewPainter(PreviewPainter painter);
  // ---- the printer: made above the player core, handed over at
  // construction (AdoptPrinter); without a factory there is none.
  typedef void (*PrinterFactory)(ORVPlayerApp& app);
  static void SetPrinterFactory(PrinterFactory factory);
  // The application owns the printer from then on; the receiver answers
  // the printer's reserved code.
  void AdoptPrinter(ORVPrinter* made, void (*deleter)(ORVPrinter*), ORVActionReceiver* receiver);
  // ---- end of the printer

  explicit ORVPlayerApp(HINSTANCE instance);
  ~ORVPlayerApp() override;

  // Returns when the show ends.
  void Run(const char* publicationPath, HWND saverWindow);
  void MessageLoop();
  // One pass of the loop; false when the show ends.
  bool MessageLoopPass();
  // TRUE when Esc was turned into an exit request.
  bool HandleEscape();
  LRESULT SaverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PreparePreview();
  void PaintPreview();
  void LocatePublication(ORVExternalResourceIdentifier& identifier);
  bool ReadPublication();
  // Why the last ReadPublication failed ("not a publication", "damaged");
  // empty after a success or when the file could not be opened.
  const std::string& GetReadFailure() const { return readFailure; }
  // Makes the shared holder of the publication file (not yet opened).
  void MakePublicationFile(const ORVExternalResourceIdentifier& identifier);
  // Opens the publication file and keeps one use of it until the show's
  // teardown, so readers and page loads share that one open.
  bool HoldPublicationFile();
  void ReleasePublicationFile();
  // The folder of the player's own file, with its separator.
  static std::string PlayerFolder();
  void RegisterOleContainer();
  // Binds the search library when the publication carries a dictionary.
  void LoadSearchLibrary();
  // The searcher's callback: a hit goes to its page; either way the
  // searcher counts as closed.
  static void OnSearchHit(const void* hit);
  // TRUE when the open searcher consumed the message.
  bool FilterSearcherMessage(MSG* message);
  bool IsSearcherOpen() const { return searcherOpen; }
  void AddPublicationFonts();
  void RemoveFonts();
  void SwitchDisplayMode(int32_t mode);
  void AttachSaverWindow();
  void CloseViews();
  BOOL IsDirectColour() { return directColour; }

  // The size of display mode `mode` (values above 5 act as 5).
  static SIZE DisplayModeSize(int32_t mode);

  void SetSaverWindow(HWND window) { saverWindow = window; }
  HWND GetSaverWindow() const { return saverWindow; }
  const std::vector<std::string>& GetAddedFonts() const { return addedFonts; }

  // ORVApp
  ORVPublicationFile* GetPublicationFile() override { return publicationFile; }
  ORVFileManager* GetFileManager() override;
  HINSTANCE GetInstanceHandle() override { return instanceHandle; }
  ORVPublicationLink* GetPublication() override { return publication; }
  bool ConfirmInternetConnection() override;

  // ORVPlayer
  BOOL SelfCheck() override;
  BOOL ReservedQuery(int32_t, int32_t, int32_t) override { return FALSE; }
  void ClosePrintProgress() override;
  HWND ShowPrintProgress(int32_t unused) override;
  int32_t ShouldContinuePrinting() override { return printing; }
  void BeginPrintJob() override { printing = 1; }
  void EndPrintJob() override { printing = 0; }
  BOOL ShowBookmarkDialog(ORVBookmarkRequest* request) override;
  ORVString AskExitPassword() override;
  ORVPrinter* GetPrinter() override { return printer.object; }
  BOOL Exit(ORVObjectAction* action) override { return ExitWithPassword(*action); }
  ORVViewLink* CreateView(const ORVObjectCode& page) override;
  void LaunchSearcher() override;

  // Test hook: the publication the application plays, handed over.
  void AdoptPublication(ORVCodedObject* object, ORVPublicationLink* link);

 protected:
  void ShowWrongPassword() override;
  // Asks the platform to test or set a display mode; null restores.
  virtual bool ChangeDisplayMode(const SIZE* mode, bool testOnly);
  void Teardown();
  void DeletePublication();
  // Drops the publication with its file, and the managers that served it.
  void ReleaseShow();
  // The box for a publication that cannot be played, with a line on stderr
  // naming the file and why.
  void ReportUnusablePublication(const std::string& why);

  HWND saverWindow = nullptr;
  ORVCodedObject* publicationObject = nullptr;
  ORVPublicationLink* publication = nullptr;
  HINSTANCE instanceHandle;
  ORVPlayerFileManager* fileManager = nullptr;
  ORVPublicationFile* publicationFile = nullptr;
  ORVPublicationFileLock* runLock = nullptr;
  std::string readFailure;
  int32_t directColour = 1;
  int32_t printing = 0;
  bool oleInitialised = false;
  bool dictionaryLoaded = false;
  HMODULE searchLibrary = nullptr;
  HMODULE oleContainerLibrary = nullptr;
  orv::search::IsSearcherMessageProc searcherMessageFilter = nullptr;
  bool internetAsked = false;
  bool internetAnswer = false;
  KZDialog* printProgressDialog = nullptr;
  ORVOwned<ORVPrinter> printer;
  std::vector<std::string> addedFonts;
  bool displayModeSwitched = false;
};
