// The platform's special folders, mapped to private folders of the user:
// the Windows and System folders (ORV_WINDOWS_DIR, ORV_SYSTEM_DIR, else
// under the user's XDG data folder), the desktop (XDG user dirs), and the
// temporary folder.
#pragma once

#include <string>

#include "platform/types.h"

UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

#define CSIDL_DESKTOPDIRECTORY 0x0010
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// Only CSIDL_DESKTOPDIRECTORY is known; the list is freed with
// SHFreeIDList (the shell's allocator).
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path);
void SHFreeIDList(LPITEMIDLIST list);

namespace orv::platform {

std::string WindowsFolder();
std::string SystemFolder();
std::string DesktopFolder();
// XDG_DATA_HOME or ~/.local/share; XDG_CONFIG_HOME or ~/.config.
std::string UserDataFolder();
std::string UserConfigFolder();
// The temporary folder: TEMP, else TMP, else TMPDIR, else /tmp.
std::string TempFolder();
// A new private (0700) folder under `parent` (TempFolder() when empty),
// or "" on failure.
std::string MakePrivateTempFolder(const std::string& parent, const std::string& prefix);
// Creates every missing folder of `path`; false when one cannot be made.
bool MakeFolders(const std::string& path);

}  // namespace orv::platform
