/*
 * Runs a publication as a screen saver, from start-up to the last clean-up. Run builds the
 * managers, opens the publication file and holds it with runLock, reads the top object into
 * publication, goes to a first page and stays in MessageLoop; Teardown then undoes the visible
 * changes and frees the show. The order matters because the publication, resources and lock all
 * depend on publicationFile, which in turn is built with fileManager. PreparePreview and
 * PaintPreview form a shorter path that builds the file holder but neither opens the file nor
 * enters the loop here.
 */
#include "runtime/player_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "library/dialog.h"
#include "library/exception.h"
#include "orvfile/class_registry.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/file_manager.h"
#include "orvfile/publication_file.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/resource_manager.h"
#include "platform/crt/fatal_signal.h"
#include "platform/crt/new_handler.h"
#include "platform/gdi/gdi.h"
#include "platform/mm/mm.h"
#include "platform/shell/com.h"
#include "platform/shell/paths.h"
#include "platform/shell/library.h"
#include "platform/vfw/avifile.h"
#include "platform/user/user.h"
#include "runtime/fx_manager.h"
#include "runtime/links.h"
#include "runtime/page_manager.h"
#include "runtime/object_action.h"
#include "runtime/player_dialogs.h"
#include "runtime/player_resources.h"
#include "runtime/score_manager.h"
#include "runtime/time.h"

namespace {

// These hooks are shared by the whole process, and a null one means its step is skipped.
// gPrinterFactory is read in the constructor, so it has to be set before the application object is
// made; the others are read later, when a show or preview needs them.
ORVPlayerApp::SaverViewFactory gSaverViewFactory = nullptr;
ORVPlayerApp::ManagerFactory gManagerFactory = nullptr;
ORVPlayerApp::PreviewPainter gPreviewPainter = nullptr;
ORVPlayerApp::PrinterFactory gPrinterFactory = nullptr;

const ORVObjectCode kZero(0, 0, 0);

constexpr const char* kCannotFind = "Cannot find publication file!!";
constexpr const char* kCannotFindCaption = "ORV";
// A font file larger than this is not handed to the font engine.
constexpr uintmax_t kMaxFontFileBytes = 32u << 20;

// Registered in the constructor as the holder source for publication file locks. It looks the file
// up at each call, so it follows a replaced publicationFile and answers null when there is no
// application.
ORVPublicationFile* ApplicationPublicationFile() { return gORVApp ? gORVApp->GetPublicationFile() : nullptr; }

// Drive and directory of a path, with its trailing separator.
std::string FolderOf(const char* path) {
  std::string p = path ? path : "";
  // Both slash styles count as separators. "C:\Show\demo.orv" gives "C:\Show\", while a bare
  // "demo.orv" gives an empty folder. Callers append file names directly, so the separator has to
  // stay.
  size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

// Only the name is lowered, and only for ASCII letters, so the suffix must be passed in lower
// case. For "ARIAL.TTF" and ".ttf", n is 4 and characters 5 to 8 are compared. The length test
// keeps the index from wrapping below zero on short names.
bool EndsWithNoCase(const std::string& name, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = name[name.size() - n + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

void SetCursorTo(LPCSTR id) { SetCursor(LoadCursor(nullptr, id)); }

// Why a publication path that could not be opened failed, as the user can
// act on it.
std::string OpenFailure(const std::string& hostPath) {
  if (hostPath.empty()) return "missing";
  struct stat st {};
  // The tests run from outermost to innermost cause. EACCES from stat means a folder on the way
  // denies access, so the file may well exist; other stat errors count as missing. A readable
  // regular file that still failed to open is left with the last answer.
  if (stat(hostPath.c_str(), &st) != 0) return errno == EACCES ? "not readable" : "missing";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(hostPath.c_str(), R_OK) != 0) return "not readable";
  return "not a publication";
}

// When no screen DC can be had, caps stays 0 and the screen counts as not palette based, which
// makes the callers set directColour to 1.
bool ScreenIsPaletteBased() {
  HDC screen = GetDC(nullptr);
  int caps = screen ? GetDeviceCaps(screen, RASTERCAPS) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return (caps & RC_PALETTE) != 0;
}

}  // namespace

void ORVPlayerApp::SetSaverViewFactory(SaverViewFactory factory) { gSaverViewFactory = factory; }

void ORVPlayerApp::SetManagerFactory(ManagerFactory factory) { gManagerFactory = factory; }

void ORVPlayerApp::SetPreviewPainter(PreviewPainter painter) { gPreviewPainter = painter; }

// ---- the printer
void ORVPlayerApp::SetPrinterFactory(PrinterFactory factory) { gPrinterFactory = factory; }

void ORVPlayerApp::AdoptPrinter(ORVPrinter* made, void (*deleter)(ORVPrinter*), ORVActionReceiver* receiver) {
  // The receiver is cleared before the swap, so the old printer's receiver is not left in place
  // while Adopt replaces the printer it came with.
  printerReceiver = nullptr;
  printer.Adopt(made, deleter);
  printerReceiver = receiver;
}
// ---- end of the printer

ORVPlayerApp::ORVPlayerApp(HINSTANCE instance) : instanceHandle(instance) {
  // Each manager is handed over with its own deleter, so the owner can destroy it without knowing
  // the concrete class.
  AdoptFXManager(new ORVPlayerFXManager, [](ORVFXManager* m) { delete m; });
  AdoptPageManager(new ORVPlayerPageManager, [](ORVPageManager* m) { delete m; });
  auto* scores = new ORVScoreManager;
  AdoptScoreManager(scores, [](ORVScoreManager* m) { delete m; }, scores->GetVariables(), scores);
  // Needed before any publication is located: LocatePublication stores the folder in it and
  // MakePublicationFile passes it to the new file holder.
  fileManager = new ORVPlayerFileManager;
  ORVPublicationFileLock::SetHolderSource(ApplicationPublicationFile);
  if (gPrinterFactory) gPrinterFactory(*this);  // the printer
}

// Repeats the release for an application whose show never reached Teardown, for example one used
// only for the preview. Views go before ReleaseShow. The catch is needed because an exception
// leaving a destructor would terminate the process.
ORVPlayerApp::~ORVPlayerApp() {
  try {
    if (oleInitialised) OleUninitialize();
    oleInitialised = false;
    if (oleContainerLibrary) FreeLibrary(oleContainerLibrary);
    searcherMessageFilter = nullptr;
    if (searchLibrary) FreeLibrary(searchLibrary);
    oleContainerLibrary = searchLibrary = nullptr;
    DeleteViews();
    ReleaseShow();
    // The printer, after the publication whose pages it may show.
    printerReceiver = nullptr;
    printer.Reset();
  } catch (...) {
  }
}

// Can run twice, from Teardown and again from the destructor, because the raw pointers are null
// after the first pass. Afterwards GetFileManager and GetPublicationFile answer null. The file
// manager goes last, since the publication file was constructed with it.
void ORVPlayerApp::ReleaseShow() {
  DeletePublication();
  // Sounds unlock their resources, and a resource file still open holds a
  // use of the publication file and reads through it: both go before it.
  soundManager.Reset();
  resourceManager.Reset();
  ReleasePublicationFile();
  delete publicationFile;
  publicationFile = nullptr;
  ClosePrintProgress();
  delete fileManager;
  fileManager = nullptr;
}

ORVFileManager* ORVPlayerApp::GetFileManager() { return fileManager; }

// Both pointers refer to one object: publicationObject owns it and is the one deleted, while link
// is the typed view of it. The application takes ownership, and any earlier publication is
// destroyed first.
void ORVPlayerApp::AdoptPublication(ORVCodedObject* object, ORVPublicationLink* link) {
  DeletePublication();
  publicationObject = object;
  publication = link;
}

void ORVPlayerApp::DeletePublication() {
  // The members are cleared before the delete, so code reached from the object's destructor sees
  // no publication instead of one half destroyed.
  ORVCodedObject* gone = publicationObject;
  publicationObject = nullptr;
  publication = nullptr;
  delete gone;
}

BOOL ORVPlayerApp::SelfCheck() { return ORVPlayer::SelfCheck(); }

void ORVPlayerApp::LocatePublication(ORVExternalResourceIdentifier& identifier) {
  char path[1024] = {};
  DWORD n = GetModuleFileName(nullptr, path, sizeof(path) - 1);
  // GetModuleFileName returns the number of characters copied; the cap keeps the string within the
  // buffer.
  std::string module(path, std::min<size_t>(n, sizeof(path) - 1));
  if (module.size() > 4) {
    // The publication sits beside the player under the same name. The last three characters are
    // replaced: "C:\Show\demo.scr" has 16, the first 13 are kept, and the result is
    // "C:\Show\demo.orv". This assumes a three-letter extension; a path of four characters or
    // fewer clears the file name instead.
    std::string name = module.substr(0, module.size() - 3) + "orv";
    identifier.fileName = name.c_str();
  } else {
    identifier.fileName.Clear();
  }
  identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  if (fileManager) fileManager->SetPublicationFolder(KZString(FolderOf(module.c_str()).c_str()));
}

// Loads the first object of the top folder and adopts it if it is a valid publication. readFailure
// moves with the progress: empty while the file is not open, "not a publication" until a readable
// object is found, "damaged" once its reading starts. The empty case tells
// ReportUnusablePublication to find the reason from the file system.
bool ORVPlayerApp::ReadPublication() {
  readFailure.clear();
  if (!publicationFile) return false;
  ORVPublicationFileLock lock(publicationFile);
  if (!lock.Acquire() || !lock.GetFile()) return false;
  ORVFile* file = lock.GetFile();
  // Owns the object until it is adopted, so a failed cast, a failed validity test or an exception
  // in Read destroys it.
  std::unique_ptr<ORVCodedObject> object;
  bool folderOpen = false;
  bool ok = false;
  readFailure = "not a publication";
  try {
    const uint8_t topId[4] = {0, 0, 0, 0};
    file->OpenFolder(topId, 4, 0, 1, 1);
    // Set only after OpenFolder returns, so a folder that failed to open is not closed below.
    folderOpen = true;
    ORVObjectCode code;
    if (file->FindFirstObjectCode(code, 8) && !code.IsNotSet()) {
      object.reset(ORVClassRegistry::Instance()->Create(code.GetClassId(), code.number));
      auto* fileObject = dynamic_cast<ORVFileObject*>(object.get());
      if (fileObject) {
        readFailure = "damaged";
        fileObject->Read(*file);
        auto* link = dynamic_cast<ORVPublicationLink*>(object.get());
        if (!link) {
          readFailure = "not a publication";
        } else if (fileObject->IsValid()) {
          // Ownership passes from the unique_ptr to the application here; link stays usable
          // because it points into the same object.
          AdoptPublication(object.release(), link);
          ok = true;
        }
      }
    }
  } catch (ORVFileFolderNotFoundException&) {
    // A folder missing where the stage reached expects one: the reason
    // already names the stage.
    ok = false;
  } catch (ORVFileException&) {
    // A damaged publication is one that cannot be read.
    ok = false;
    readFailure = "damaged";
  }
  // Closing comes after the handlers so it happens on success and failure alike, while the lock is
  // still held. An error while closing does not change the result.
  if (folderOpen) {
    try {
      file->CloseFolder();
    } catch (...) {
    }
  }
  if (ok) readFailure.clear();
  return ok;
}

bool ORVPlayerApp::HoldPublicationFile() {
  ReleasePublicationFile();
  if (!publicationFile) return false;
  // The lock object is stored before it is tried, so even after a failed Acquire it is freed by
  // the next ReleasePublicationFile.
  runLock = new ORVPublicationFileLock(publicationFile);
  return runLock->Acquire() && runLock->GetFile();
}

void ORVPlayerApp::ReleasePublicationFile() {
  ORVPublicationFileLock* gone = runLock;
  runLock = nullptr;
  delete gone;
}

void ORVPlayerApp::ReportUnusablePublication(const std::string& why) {
  std::string path;
  if (publicationFile) {
    KZString windowsPath;
    const ORVExternalResourceIdentifier& id = publicationFile->GetIdentifier();
    // The identifier is resolved again through the file manager, so the message names the path
    // that was looked up. Without a file manager or a file name the path stays empty and
    // OpenFailure answers "missing".
    if (fileManager && id.fileName.Length() > 0) fileManager->ResolvePath(id, windowsPath);
    path = windowsPath.CStrOrEmpty();
  }
  std::string host = path.empty() ? std::string() : orv::platform::MapPath(path.c_str());
  std::string reason = why.empty() ? OpenFailure(host) : why;
  std::fprintf(stderr, "ORVPLAY: publication file \"%s\": %s\n", (host.empty() ? path : host).c_str(),
               reason.c_str());
  // Flushed before the message box, which blocks until the user closes it.
  std::fflush(stderr);
  MessageBox(nullptr, kCannotFind, kCannotFindCaption, MB_ICONWARNING);
}

std::string ORVPlayerApp::PlayerFolder() {
  char path[1024] = {};
  DWORD n = GetModuleFileName(nullptr, path, sizeof(path) - 1);
  return FolderOf(std::string(path, std::min<size_t>(n, sizeof(path) - 1)).c_str());
}

void ORVPlayerApp::RegisterOleContainer() {
  if (!oleFlag) return;
  if (FAILED(OleInitialize(nullptr))) return;
  std::string library = PlayerFolder() + "ORVOleContainer.dll";
  oleContainerLibrary = LoadLibrary(library.c_str());
  // Without the library or its export the browser object finds no container.
  if (!oleContainerLibrary) {
    OleUninitialize();
    return;
  }
  FARPROC registerServer = GetProcAddress(oleContainerLibrary, "DllRegisterServer");
  if (!registerServer) {
    OleUninitialize();
    return;
  }
  registerServer();
  // Set only when the export was found and called, since the destructor uses it to decide whether
  // an OleUninitialize is still owed. The early exits above have made that call themselves.
  oleInitialised = true;
}

void ORVPlayerApp::AddPublicationFonts() {
  if (!fileManager) return;
  KZString folder;
  fileManager->GetPublicationFolder(folder);
  if (folder.Length() == 0) return;
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload a folder that cannot be opened yields an empty range, so the show
  // simply goes on without extra fonts.
  for (const auto& entry : std::filesystem::directory_iterator(folder.CStr(), ec)) {
    std::error_code fileEc;
    if (!entry.is_regular_file(fileEc)) continue;
    // file_size answers the largest uintmax_t on error, so a file whose size cannot be read is
    // skipped by this same test.
    if (entry.file_size(fileEc) > kMaxFontFileBytes) continue;
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting makes the load order repeatable. The outer loop then
  // groups by extension, so "z.fon" is added before "a.ttf".
  std::sort(names.begin(), names.end());
  for (const char* pattern : {".fon", ".fnt", ".ttf", ".fot"}) {
    for (const std::string& name : names) {
      if (!EndsWithNoCase(name, pattern)) continue;
      std::string full = std::string(folder.CStr()) + name;
      // Only fonts the system accepted are remembered, so RemoveFonts takes back exactly those.
      if (AddFontResource(full.c_str())) addedFonts.push_back(full);
    }
  }
}

void ORVPlayerApp::RemoveFonts() {
  while (!addedFonts.empty()) {
    // The path leaves the list before the removal call, so no font is removed twice. Fonts go in
    // the order they were added.
    std::string path = addedFonts.front();
    addedFonts.erase(addedFonts.begin());
    RemoveFontResource(path.c_str());
  }
}

SIZE ORVPlayerApp::DisplayModeSize(int32_t mode) {
  static const SIZE kModes[6] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
  // Clamping keeps the table index valid: -1 gives 640x480, 2 gives 1024x768 and 9 gives
  // 1600x1200. SwitchDisplayMode must therefore catch its restore value -1 before asking for a
  // size.
  if (mode < 0) mode = 0;
  if (mode > 5) mode = 5;
  return kModes[mode];
}

bool ORVPlayerApp::ChangeDisplayMode(const SIZE* mode, bool testOnly) {
  // A null mode with no flags returns the display to the settings stored in the registry.
  if (!mode) return ChangeDisplaySettings(nullptr, 0) == DISP_CHANGE_SUCCESSFUL;
  DEVMODE request{};
  request.dmSize = sizeof(request);
  // Only width and height are marked as valid, so the request does not name a colour depth or
  // refresh rate.
  request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  request.dmPelsWidth = static_cast<DWORD>(mode->cx);
  request.dmPelsHeight = static_cast<DWORD>(mode->cy);
  return ChangeDisplaySettings(&request, testOnly ? CDS_TEST : 0) == DISP_CHANGE_SUCCESSFUL;
}

void ORVPlayerApp::SwitchDisplayMode(int32_t mode) {
  if (mode == -1) {
    ChangeDisplayMode(nullptr, false);
    return;
  }
  SIZE size = DisplayModeSize(mode);
  // The mode is tested first, and one the display rejects leaves the screen as it is; the show
  // then plays at the current size.
  if (ChangeDisplayMode(&size, true)) {
    ChangeDisplayMode(&size, false);
    displayModeSwitched = true;
  }
}

void ORVPlayerApp::AttachSaverWindow() {
  if (!gSaverViewFactory || !saverWindow) return;
  if (ORVViewLink* view = gSaverViewFactory(saverWindow)) AppendView(view);
}

void ORVPlayerApp::CloseViews() { CloseAllViews(); }

ORVViewLink* ORVPlayerApp::CreateView(const ORVObjectCode&) { return nullptr; }

bool ORVPlayerApp::ConfirmInternetConnection() {
  // Asked once; the answer holds for the rest of the show.
  if (internetAsked) return internetAnswer;
  // Set before the box opens. A modal box pumps messages, so a second request arriving meanwhile
  // gets false instead of opening another box.
  internetAsked = true;
  char text[1024] = {};
  // The built-in text is used when the string resource is absent. Copying at most size minus one
  // into a zeroed buffer keeps the terminator.
  if (LoadString(instanceHandle, orv::strid::kConnectToInternet, text, sizeof(text)) <= 0)
    std::strncpy(text, "This Orvanta publication would like to connect to the internet\nConnect?", sizeof(text) - 1);
  internetAnswer = MessageBox(nullptr, text, "", MB_ICONQUESTION | MB_YESNO) == IDYES;
  return internetAnswer;
}

ORVString ORVPlayerApp::AskExitPassword() {
  ORVViewLink* first = GetFirstView();
  return orv::AskExitPasswordDialog(instanceHandle, first ? first->GetWindow() : nullptr);
}

void ORVPlayerApp::ShowWrongPassword() {
  char text[1024] = {};
  if (LoadString(instanceHandle, orv::strid::kWrongPassword, text, sizeof(text)) <= 0)
    std::strncpy(text, "The password is not correct.", sizeof(text) - 1);
  MessageBox(nullptr, text, "", MB_ICONWARNING);
}

BOOL ORVPlayerApp::ShowBookmarkDialog(ORVBookmarkRequest* request) {
  ORVViewLink* first = GetFirstView();
  orv::RunBookmarkDialog(instanceHandle, first ? first->GetWindow() : nullptr, request);
  return TRUE;
}

void ORVPlayerApp::ClosePrintProgress() {
  // The member is cleared first, so anything run by the dialog's destructor no longer finds it.
  KZDialog* gone = printProgressDialog;
  printProgressDialog = nullptr;
  delete gone;
}

HWND ORVPlayerApp::ShowPrintProgress(int32_t) {
  ClosePrintProgress();
  ORVViewLink* first = GetFirstView();
  printProgressDialog = orv::CreatePrintProgressDialog(this, instanceHandle, first ? first->GetWindow() : nullptr);
  return printProgressDialog ? printProgressDialog->GetHwnd() : nullptr;
}

bool ORVPlayerApp::HandleEscape() {
  // Without a publication or its Esc flag the answer is false, and the key then goes on to the
  // searcher and the normal dispatch.
  if (!publication || !(publication->GetSettings().flags & orv::pubflag::kEscExits)) return false;
  ORVPlayerGotoPageAction action(orv::action::kRequestExit, orv::code::kNone);
  ExecuteAction(&action);
  return true;
}

void ORVPlayerApp::MessageLoop() {
  while (MessageLoopPass()) {
  }
}

bool ORVPlayerApp::MessageLoopPass() {
  uint32_t now = timeGetTime();
  // The idle check runs only once its own next due time is reached, not on each pass.
  if (!orv::TimeBefore(now, idleTimer.GetNextCheck())) idleTimer.Check();
  MSG peek{};
  // Updates due within 400 ms are worked off by polling, because blocking in GetMessage could miss
  // them. At time 10000 an update due at 10300 keeps the loop running, one due at 10500 lets it
  // end. A waiting message ends it at once, and PM_NOREMOVE leaves that message for GetMessage.
  while (!orv::TimeAfter(updateController.GetEarliestDue(), timeGetTime() + 400) &&
         !PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
    updateController.Run();
    RefreshViews();
  }
  if (!PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
    if (auto* pages = dynamic_cast<ORVPlayerPageManager*>(GetPageManager())) pages->Purge();
    // A copy is walked, so a change to runViews during preloading cannot invalidate the iteration.
    std::vector<ORVViewLink*> views = runViews;
    for (ORVViewLink* view : views) view->PreloadNextPage();
    if (ORVResourceManager* resources = GetResourceManager()) {
      resources->UpdateBudget();
      // A resource was loaded: look for more idle work before waiting.
      if (resources->PreloadStep()) return true;
    }
  }
  MSG msg{};
  // Blocks until a message arrives, so work that must not wait has to be done above.
  GetMessage(&msg, nullptr, 0, 0);
  if (msg.message == WM_QUIT) return false;
  // Closing the saver window ends the show here, without dispatching the message; WM_CLOSE for
  // other windows takes the normal route.
  if (msg.message == WM_CLOSE && msg.hwnd == saverWindow) return false;
  bool consumed = false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) consumed = HandleEscape();
  if (!consumed) {
    if (FilterSearcherMessage(&msg)) {
      consumed = true;
    } else {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  now = timeGetTime();
  lastTickTime = now;
  // The tick follows the message, with the time read afresh because handling it may have taken
  // long.
  Tick(now);
  return true;
}

void ORVPlayerApp::Run(const char* path, HWND window) {
  saverWindow = window;
  try {
    _set_new_handler(NewFailHandler);
    _set_se_translator(TranslateSEException);
    hasMmx = 0;
    SetCursorTo(IDC_WAIT);
    directColour = ScreenIsPaletteBased() ? 0 : 1;
    MakeResourceManager();
    if (gManagerFactory) gManagerFactory(*this, StartupStep::kResources);

    ORVExternalResourceIdentifier identifier;
    if (path) {
      // An explicit path also sets the publication folder, as LocatePublication does for the
      // default one; fonts are later searched there.
      identifier.fileName = path;
      identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
      if (fileManager) fileManager->SetPublicationFolder(KZString(FolderOf(path).c_str()));
    } else {
      LocatePublication(identifier);
    }

    MakePublicationFile(identifier);
    // One use is held for the whole show: every reader shares this open.
    if (!HoldPublicationFile()) {
      ReportUnusablePublication("");
      SetCursorTo(IDC_ARROW);
      return;
    }

    AVIFileInit();
    ShowCursor(FALSE);
    if (gManagerFactory) gManagerFactory(*this, StartupStep::kSound);
    // Deleting first keeps a repeated start from leaking the earlier queue or timer window.
    delete eventQueue;
    eventQueue = new ORVEventQ;
    delete timerWindow;
    timerWindow = new ORVTimerWindow(this, instanceHandle, nullptr);
    lastTickTime = 0;

    if (!ReadPublication()) {
      ReportUnusablePublication(readFailure);
    } else {
      publication->SetFileName(identifier.fileName.CStrOrEmpty());
      RegisterOleContainer();
      LoadSearchLibrary();
      AddPublicationFonts();
      const ORVPublicationSettings& settings = publication->GetSettings();
      // These settings come from the publication, so they can be applied only after a successful
      // read, and the mode is switched before the first page is shown.
      if (settings.switchDisplayMode) SwitchDisplayMode(settings.displayMode);
      if (settings.flags & orv::pubflag::kIdleTimeout) idleTimer.Enable(settings.idleSeconds);
      if (window) AttachSaverWindow();

      const ORVObjectCode targetView = window ? orv::code::kMainView : orv::code::kNoSaverView;
      bool shown = false;
      ORVObjectCode first = publication->GetFirstPageCode();
      auto goTo = [&](const ORVObjectCode& page) {
        ORVPlayerGotoPageAction action(orv::action::kGoToPage, page, targetView);
        return GoToPage(&action) != FALSE;
      };
      // A configured first page is used directly, and the loop starts whatever GoToPage answers.
      // With a zero code, pages (0, 4, 1) to (0, 4, 199) are tried until one opens; if none does,
      // the loop is not entered.
      if (!first.Equals(kZero)) {
        goTo(first);
        shown = true;
      } else {
        for (int32_t n = 1; n <= 199 && !shown; ++n) shown = goTo(ORVObjectCode(0, 4, n));
      }
      SetCursorTo(IDC_ARROW);
      if (shown) MessageLoop();
    }
  } catch (ORVNewFailException& e) {
    e.Report();
  } catch (ORVAssertException* e) {
    e->Report();
    delete e;
  } catch (ORVUserExitException&) {
  } catch (ORVException* e) {
    e->Report();
    delete e;
  } catch (...) {
  }
  Teardown();
}

void ORVPlayerApp::Teardown() {
  // Nothing may leave the show's end: the platform library still has to
  // close the saver.
  try {
    SetCursorTo(IDC_WAIT);
    CloseViews();
    ShowCursor(TRUE);
    // The settings live in the publication, so the display mode must be restored before
    // ReleaseShow deletes it.
    if (publication && publication->GetSettings().switchDisplayMode) SwitchDisplayMode(-1);
    RemoveFonts();
    ReleaseShow();
    SetCursorTo(IDC_ARROW);
  } catch (ORVException* e) {
    delete e;
  } catch (...) {
  }
}

// Repeats the early steps of Run up to the file holder, using the publication beside the player.
// It does not take the show's lock, so a missing file is not reported here.
void ORVPlayerApp::PreparePreview() {
  _set_new_handler(NewFailHandler);
  _set_se_translator(TranslateSEException);
  hasMmx = 0;
  directColour = ScreenIsPaletteBased() ? 0 : 1;
  MakeResourceManager();
  if (gManagerFactory) gManagerFactory(*this, StartupStep::kResources);
  ORVExternalResourceIdentifier identifier;
  LocatePublication(identifier);
  MakePublicationFile(identifier);
}

void ORVPlayerApp::MakePublicationFile(const ORVExternalResourceIdentifier& identifier) {
  // The lock refers to the current file holder and has to go before that holder is deleted.
  ReleasePublicationFile();
  delete publicationFile;
  publicationFile = new ORVPublicationFile(identifier, fileManager);
}

void ORVPlayerApp::PaintPreview() {
  if (!saverWindow) return;
  // A painter that answers true has done its own BeginPaint and EndPaint. The fallback needs its
  // own pair, since BeginPaint clears the update region and a window left invalid would keep
  // receiving WM_PAINT.
  if (gPreviewPainter && gPreviewPainter(*this, saverWindow)) return;
  // Without a preview picture the window is black.
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(saverWindow, &paint);
  if (dc) {
    RECT client{};
    GetClientRect(saverWindow, &client);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    // The DC gets its old brush back before it is released; the black one is a stock object and
    // needs no deletion.
    if (oldBrush) SelectObject(dc, oldBrush);
  }
  EndPaint(saverWindow, &paint);
}
