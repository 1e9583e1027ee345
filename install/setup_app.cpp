/*
 * Drives a whole installation from one object that is both the main window and the user interface
 * the installer calls back into. Run reads setup.ini into the fields, puts up the screen-sized
 * window that OnPaint draws from those fields, then asks for the folder, copies the disks and
 * unpacks them. The answer of DirectoryQuestion is handed to the log and the installer together,
 * so both must have it before copying starts. Icons and shortcuts come last, because they point at
 * files that unpacking has to put in place first. A stop signal turns later questions into
 * refusals, which lets the same path run to its end and clean up.
 */
#include "install/setup_app.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "install/background_picture.h"
#include "install/entry_check.h"
#include "install/progress_dialog.h"
#include "install/prog_man_client.h"
#include "install/setup_dialogs.h"
#include "install/setup_signals.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/install_paths.h"
#include "platform/shell/profile.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_link.h"
#include "platform/shell/known_folders.h"
#include "platform/user/icon.h"
#include "platform/user/user.h"

namespace orv::install {

namespace {

const char kSection[] = "Orvanta Publication";
const char kCaption[] = "Setup";

// Keeps the final slash, so a plain file name can be appended directly: "/cd/setup" gives "/cd/".
// A path without a slash gives "".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void WaitCursor(bool wait) { SetCursor(LoadCursor(nullptr, wait ? IDC_WAIT : IDC_ARROW)); }

}  // namespace

// With the default colours blue runs from 128 to 255, so the largest difference is 127 and there
// are 127 bands. On 768 rows a band is about 6.05 rows high: the first covers 0 to 6, the second 6
// to 12. The last band has blue 254; colour2 itself comes from the fill OnPaint lays underneath.
// Equal colours give no bands, which also avoids dividing by zero.
std::vector<ORVGradientBand> GradientBands(COLORREF colour1, COLORREF colour2, int top, int height) {
  std::vector<ORVGradientBand> bands;
  int r1 = GetRValue(colour1), g1 = GetGValue(colour1), b1 = GetBValue(colour1);
  int dr = GetRValue(colour2) - r1, dg = GetGValue(colour2) - g1, db = GetBValue(colour2) - b1;
  int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  if (steps <= 0) return bands;
  double band = static_cast<double>(height) / steps;
  // Edges are computed from k rather than summed up, so rounding does not accumulate down the
  // screen. The colour multiplies before it divides, since dr / steps alone would be 0 for a
  // component that changes less than the largest one.
  for (int k = 0; k < steps; ++k)
    bands.push_back({top + static_cast<int>(k * band), top + static_cast<int>((k + 1) * band),
                     RGB(r1 + k * dr / steps, g1 + k * dg / steps, b1 + k * db / steps)});
  return bands;
}

ORVSetupApp::ORVSetupApp() = default;

// The window may go while a progress dialog is still open, so that is closed first. The bitmap and
// palette belong to this object from LoadBackground on.
ORVSetupApp::~ORVSetupApp() {
  CloseProgress();
  if (background) DeleteObject(background);
  if (palette) DeleteObject(palette);
}

// Compares the last three letters without regard to case, so "Show.SCR" matches. The length test
// keeps the pointer arithmetic inside the string and leaves out a bare "scr".
bool ORVSetupApp::IsScreenSaver(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 3, "scr") == 0;
}

std::string ORVSetupApp::InstallPath(const std::string& name) const { return orv::platform::JoinPath(targetDir, name); }

// Fills the fields that the window, the dialogs and the installer work from, so it has to run
// before them. Missing keys take the defaults given here; false is answered only for a player or
// icon name that is not a plain file name.
bool ORVSetupApp::ReadSetupIni() {
  char module[4096] = {0};
  GetModuleFileName(nullptr, module, sizeof module);
  setupFolder = FolderOf(module);
  std::string ini = orv::platform::HostPath(setupFolder + "setup.ini");
  // The section is read once: a kit may list thousands of DoNotUnInstall keys.
  orv::platform::ProfileSection values(ini, kSection);
  auto read = [&](const std::string& key, const char* def) { return values.Get(key, def); };
  playerName = read("Player_Name", "err");
  title = read("Title", "Setup");
  groupName = read("GroupName", "");
  // A kit without GroupName gets a group named after its title, and one without either gets
  // "Setup".
  if (groupName.empty()) groupName = title;
  setupText = read("SetupText", "Setup");
  std::string c1 = read("Colour1", "8388608"), c2 = read("Colour2", "16711680");
  std::string disks = read("Number_of_disks", "1");
  std::string image = read("Background_Image", "");
  targetDir = read("Target_Dir", "");
  iconFile = read("Icon_File", "");
  installOnDesktop = GetPrivateProfileInt(kSection, "InstallOnDesktop", 0, ini.c_str()) != 0;
  // The two markers stand for folders known only on this machine. Another value stays as written
  // and becomes the first proposal in DirectoryQuestion.
  if (strcasecmp(targetDir.c_str(), "<Windows>") == 0) targetDir = orv::platform::WindowsFolder();
  else if (strcasecmp(targetDir.c_str(), "<System>") == 0) targetDir = orv::platform::SystemFolder();
  // The keys are numbered from 0 without gaps, and the first missing one ends the list: with keys
  // 0, 1 and 3, key 3 is not read. The default "err" is what marks a missing key, so an entry with
  // that very text ends the list too.
  for (int n = 0;; ++n) {
    std::string name = read("DoNotUnInstall" + std::to_string(n), "err");
    if (name == "err") break;
    log_.AddDoNotUninstall(name);
  }
  // The colours are decimal COLORREF values with red in the lowest byte: 8388608 is 0x800000, a
  // blue of 128 without red or green.
  colour1 = static_cast<COLORREF>(atoi(c1.c_str()));
  colour2 = static_cast<COLORREF>(atoi(c2.c_str()));
  diskCount = atoi(disks.c_str());
  if (diskCount < 1) diskCount = 1;  // the first disk always holds the archive's start
  // The player and the icon are files of the installation folder itself.
  for (const std::string* name : {&playerName, &iconFile}) {
    // An empty name passes here. Other names are later joined to the setup and installation
    // folders, so one with a folder part is refused before a path is built from it.
    if (name->empty() || (CheckRelativePath(*name, false).empty() && BareName(*name) == *name)) continue;
    ShowError("The setup file " + ini + " names \"" + *name + "\", which is not a plain file name. Setup has stopped.");
    return false;
  }
  // The answer is not needed: without a picture the window shows just the gradient and the text.
  LoadBackground(setupFolder, image);
  return true;
}

// Unpacks the named picture from backimg.zip, turns it into a screen bitmap and leaves bitmap,
// palette and size in the fields for OnPaint. Each failure answers false with hasBackground still
// false, and none is reported to the user.
bool ORVSetupApp::LoadBackground(const std::string& folder, const std::string& imageName) {
  hasBackground = false;
  std::string archive = orv::platform::HostPath(folder + "backimg.zip");
  struct stat st;
  if (stat(archive.c_str(), &st) != 0) return false;
  if (imageName.empty() || !CheckRelativePath(imageName, false).empty() || BareName(imageName) != imageName)
    return false;
  // Only the named picture is unpacked, into a private folder that goes
  // again once the picture is read.
  std::string unpack = orv::platform::MakePrivateTempFolder("", "q_q");
  if (unpack.empty()) return false;
  std::vector<ORVArchiveEntry> entries;
  std::string error;
  bool found = false;
  if (ORVArchiveKit::ReadDirectory(archive, &entries, &error)) {
    for (const ORVArchiveEntry& e : entries) {
      // The folder part of the entry and the case of its name do not matter. The first match
      // decides, even if extracting it fails. It is written under imageName, so the path read
      // below is known beforehand.
      if (e.isFolder || strcasecmp(BareName(e.name).c_str(), imageName.c_str()) != 0) continue;
      found = ORVArchiveKit::ExtractOne(archive, e, unpack, imageName, &error);
      break;
    }
  }
  backgroundPath = orv::platform::JoinPath(unpack, imageName);
  ORVBackgroundPicture picture;
  bool loaded = found && ReadBackgroundPicture(backgroundPath, &picture);
  // The file is removed whether or not it could be read, and before the folder, because rmdir only
  // removes an empty one.
  unlink(backgroundPath.c_str());
  rmdir(unpack.c_str());
  if (!loaded) return false;
  const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.info.data());
  HDC screen = GetDC(nullptr);
  HPALETTE old = nullptr;
  // Only pictures with a colour table need a palette of their own.
  if (picture.colourCount > 0) {
    // LOGPALETTE already contains one entry, so this leaves room for one more than is used.
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + picture.colourCount * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(picture.colourCount);
    for (int i = 0; i < picture.colourCount; ++i) {
      // The colour table follows the 40-byte header, four bytes to a colour in the order blue,
      // green, red. Colour 2 therefore starts at byte 48, and red and blue change places on the
      // way into the palette entry.
      const uint8_t* q = &picture.info[40 + i * 4];
      lp->palPalEntry[i].peRed = q[2];
      lp->palPalEntry[i].peGreen = q[1];
      lp->palPalEntry[i].peBlue = q[0];
      lp->palPalEntry[i].peFlags = 0;
    }
    palette = CreatePalette(lp);
    // The palette has to be realized in the screen's context before CreateDIBitmap, which matches
    // the picture's colours against it.
    if (palette) {
      old = SelectPalette(screen, palette, FALSE);
      RealizePalette(screen);
    }
  }
  background = CreateDIBitmap(screen, header, CBM_INIT, picture.pixels.data(),
                              reinterpret_cast<const BITMAPINFO*>(picture.info.data()), DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  backgroundWidth = picture.width;
  // A negative height in a bitmap header means the rows are stored from the top down; -480 is
  // still 480 rows to draw.
  backgroundHeight = picture.height < 0 ? -picture.height : picture.height;
  hasBackground = background != nullptr;
  return hasBackground;
}

// Paints from back to front: the colour2 fill, the gradient bands, the text with its shadow, and
// the picture over them all.
bool ORVSetupApp::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH fill = CreateSolidBrush(colour2);
  FillRect(dc, &client, fill);
  DeleteObject(fill);
  for (const ORVGradientBand& band : GradientBands(colour1, colour2, client.top, client.bottom - client.top)) {
    // FillRect leaves out the bottom row of its rectangle while a band includes it, hence the + 1.
    // Neighbouring bands share a row, and the later one wins it.
    RECT row{client.left, band.top, client.right, band.bottom + 1};
    HBRUSH b = CreateSolidBrush(band.colour);
    FillRect(dc, &row, b);
    DeleteObject(b);
  }
  HFONT font = CreateFont(40, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0x32, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  // The grey copy lies 3 pixels right of and below the white one and must be drawn first, or it
  // would cover the text.
  RECT shadow = client;
  shadow.left += 13;
  shadow.top += 13;
  SetTextColor(dc, RGB(0x80, 0x80, 0x80));
  DrawText(dc, setupText.c_str(), -1, &shadow, 0);
  RECT text = client;
  text.left += 10;
  text.top += 10;
  SetTextColor(dc, RGB(255, 255, 255));
  DrawText(dc, setupText.c_str(), -1, &text, 0);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  if (hasBackground && background) {
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette) RealizePalette(dc);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = SelectObject(mem, background);
    // Centred by the screen's size, which fits because Run creates the window at 0, 0 with that
    // size. A picture larger than the screen gets negative offsets and loses equal parts on both
    // sides.
    BitBlt(dc, (GetSystemMetrics(SM_CXSCREEN) - backgroundWidth) / 2,
           (GetSystemMetrics(SM_CYSCREEN) - backgroundHeight) / 2, backgroundWidth, backgroundHeight, mem, 0, 0,
           SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context, so it is released here for
    // the destructor's sake.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    if (old) SelectPalette(dc, old, FALSE);
  }
  EndPaint(hwnd, &ps);
  return true;
}

// Once a signal asked setup to stop, no further question is shown.
int ORVSetupApp::ShowMessage(int id, const std::string& text) {
  // Callers test for kAnswerYes, so a cancel makes them take their refusing branch.
  if (StopRequested()) return kAnswerCancel;
  return MessageBox(hwnd, text.c_str(), kCaption, SetupStringFlags(id));
}

void ORVSetupApp::ShowError(const std::string& text) {
  if (StopRequested()) return;
  MessageBox(hwnd, text.c_str(), kCaption, MB_ICONWARNING | MB_OK);
}

// On entry path is the proposal shown in the edit; it is replaced only when the user presses OK.
bool ORVSetupApp::AskDisk(const std::string& message, std::string* path) {
  if (StopRequested()) return false;
  ORVDiskDialog dialog(instance, hwnd);
  dialog.path = *path;
  dialog.message = message;
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.path;
  return true;
}

bool ORVSetupApp::AskDirectory(std::string* path) {
  if (StopRequested()) return false;
  ORVDirectoryDialog dialog(instance, hwnd);
  dialog.path = *path;
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.path;
  return true;
}

// At most one progress dialog exists at a time, so one still open is closed first. The dialog is
// owned through progress_ until CloseProgress.
void ORVSetupApp::OpenProgress(const std::string& progressTitle) {
  CloseProgress();
  progress_ = new ORVProgressDialog(instance, hwnd, progressTitle);
  progress_->Create();
}

// Does nothing when no dialog is open, so the installer need not keep track.
void ORVSetupApp::UpdateProgress(const char* name, int percent) {
  if (progress_) progress_->Update(name, percent);
}

// Clearing the pointer makes a second call harmless; the installer, OpenProgress and the
// destructor may each call this.
void ORVSetupApp::CloseProgress() {
  delete progress_;
  progress_ = nullptr;
}

// Asks until a usable folder is given, and answers false when the user leaves or a stop was
// requested. An existing folder is taken without a question, a new one after a yes.
bool ORVSetupApp::DirectoryQuestion() {
  for (;;) {
    std::string path = targetDir;
    if (!AskDirectory(&path)) return false;
    // Stored before it is checked, so a rejected entry comes back in the edit to be corrected.
    targetDir = path;
    std::string host = orv::platform::HostPath(path);
    // Every later path is built on this one, so it must be a full path.
    if (host.empty() || host[0] != '/') {
      ShowError("Please enter the full path of the folder, starting with \"/\".");
      continue;
    }
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (IsFolder(host) ||
        ShowMessage(kStrCreateDirectory, FormatSetupString(kStrCreateDirectory, path)) == kAnswerYes) {
      // The log and the installer must agree on the folder, so both are told together, also when
      // the question is repeated after a failed copy. A new folder is made later, when the
      // installer calls MakePath.
      targetDir = host;
      log_.SetFolder(targetDir);
      installer_.SetFolders(setupFolder, targetDir, orv::platform::WindowsFolder(), orv::platform::SystemFolder());
      return true;
    }
  }
}

// The group and the shortcut share one picture through iconPicture_. A failed conversion is not
// remembered, so the next call tries again.
std::string ORVSetupApp::IconPicture() {
  if (iconFile.empty()) return "";
  if (!iconPicture_.empty()) return iconPicture_;
  // The desktop's menus read PNG pictures, not icon files: the copied
  // icon is converted beside itself and goes with the publication.
  std::string picture = InstallPath(iconFile) + ".png";
  if (!orv::platform::WriteIconAsPng(InstallPath(iconFile), picture)) return "";
  log_.LogInstalledFile(picture);
  log_.Flush();
  return iconPicture_ = picture;
}

// Asks first, then adds one item for the publication and one for its uninstaller, and records
// their names in the log so they can be found again.
void ORVSetupApp::CreateProgramGroup() {
  if (ShowMessage(kStrAskIcons, SetupString(kStrAskIcons)) != kAnswerYes) return;
  ORVProgManClient client;
  if (!client.Init()) {
    ShowMessage(kStrNoDde, SetupString(kStrNoDde));
    return;
  }
  std::string icon = IconPicture();
  std::string uninstaller = InstallPath("uninstall.exe");
  std::string uninstallTitle = "Uninstall " + title;
  // The names are checked before the first AddItem, so a bad one does not leave half a group
  // behind. From Init on, each way out has to call Uninit.
  for (const std::string* v : {&groupName, &title, &targetDir, &playerName, &icon}) {
    if (ORVProgManClient::Quotable(*v)) continue;
    ShowError("The name \"" + *v +
              "\" holds a double quote or a control character, which Program Manager commands cannot carry; "
              "the publication icons were not installed.");
    client.Uninit();
    return;
  }
  client.AddItem(groupName, InstallPath(playerName), title, icon);
  client.AddItem(groupName, uninstaller, uninstallTitle, icon);
  client.Uninit();
  if (!log_.WriteIcons(groupName, title, uninstallTitle))
    ShowError("The file " + log_.IniPath() + " could not be written.");
}

// The shortcut is optional: if the desktop folder cannot be found or the file not saved, setup
// goes on without a message. The file is logged only once it has been saved.
void ORVSetupApp::CreateDesktopShortcut() {
  if (ShowMessage(kStrAskDesktop, SetupString(kStrAskDesktop)) != kAnswerYes) return;
  LPITEMIDLIST list = nullptr;
  char desktop[MAX_PATH] = {0};
  if (FAILED(SHGetSpecialFolderLocation(hwnd, CSIDL_DESKTOPDIRECTORY, &list)) ||
      !SHGetPathFromIDList(list, desktop)) {
    SHFreeIDList(list);
    return;
  }
  // The list belongs to the caller and is released on both ways out, after its path has been
  // copied to desktop.
  SHFreeIDList(list);
  orv::platform::MakeFolders(desktop);
  orv::platform::ShellLink link;
  link.SetPath(InstallPath(playerName));
  link.SetDescription(title);
  link.SetIconLocation(IconPicture());
  std::string file = orv::platform::JoinPath(desktop, orv::platform::SafeShortcutName(title) + ".desktop");
  if (!link.Save(file)) return;
  log_.LogInstalledFile(file);
  log_.Flush();
}

int ORVSetupApp::Run(HINSTANCE inst, HINSTANCE previous, const char*, int) {
  instance = inst;
  RegisterSetupDialogs();
  WaitCursor(true);
  // Reading comes before the window is created, because painting needs the colours, the text and
  // the picture.
  bool configured = ReadSetupIni();
  WaitCursor(false);
  installer_.SetDiskCount(diskCount);
  installer_.SetPlayerName(playerName);

  SetCreateParams(0x92800000, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SW_SHOW);
  if (!Create(inst, previous)) return 1;
  StopSignalsMayWakeWindows();
  MSG msg;
  // Handles what is already waiting, without blocking, so the background is painted before the
  // first dialog covers it.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (!configured) return 1;

  // Every ending removes the temporary archives this run wrote; a signal
  // ends with its own status.
  auto end = [&](int status) {
    installer_.DeleteTempArchives();
    log_.Flush();
    return StopRequested() ? StopStatus() : status;
  };
  // Leaving by the user's own choice counts as status 0; a failed icon copy or unpacking gives 1.
  if (!DirectoryQuestion()) return end(0);
  if (!installer_.CopyIconFile(iconFile)) return end(1);
  for (;;) {
    // 1 means the slices are in place, -1 that the user gave up. With 0 the first disk could not
    // be logged or copied, perhaps for a full or read-only folder, so another folder may be chosen
    // and the copy starts over.
    int copied = installer_.CopyDisks();
    if (copied == 1) break;
    if (copied == -1 || StopRequested()) return end(0);
    std::string before = targetDir;
    if (!DirectoryQuestion()) return end(0);
    // The icon belongs in the folder the publication goes to.
    if (targetDir != before && !installer_.CopyIconFile(iconFile)) return end(1);
  }
  WaitCursor(true);
  bool unpacked = installer_.JoinAndUnpack();
  WaitCursor(false);
  if (!unpacked || StopRequested()) return end(1);
  // The slices and the joined archive are no longer needed once unpacked, and go before the
  // closing questions rather than after them.
  installer_.DeleteTempArchives();

  // A screen saver gets no group, no shortcut and no offer to start it, just the closing message.
  if (!IsScreenSaver(playerName)) {
    CreateProgramGroup();
    if (installOnDesktop) CreateDesktopShortcut();
    if (ShowMessage(kStrCompleteRun, SetupString(kStrCompleteRun)) == kAnswerYes) {
      std::string player = InstallPath(playerName);
      HINSTANCE started = ShellExecute(hwnd, "open", player.c_str(), nullptr, targetDir.c_str(), SW_SHOW);
      // ShellExecute reports success with a value above 32; smaller ones are error codes, not
      // handles.
      if (reinterpret_cast<uintptr_t>(started) <= 32) ShowError("The publication " + player + " could not be started.");
    }
  } else {
    ShowMessage(kStrComplete, SetupString(kStrComplete));
  }
  return StopRequested() ? StopStatus() : 0;
}

}  // namespace orv::install
