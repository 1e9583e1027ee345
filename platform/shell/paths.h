// Windows paths on this host. Publications and ini files name files the
// Windows way; every file call of the layer maps its path here first:
//  - "\" and "/" both separate components;
//  - each existing component is found without regard to letter case (an
//    exact match wins; among several others the first in byte order);
//    components past the first missing one are kept as given, so a file
//    that is about to be created maps to where it will be;
//  - a drive root stands for a host folder: C: for the host's root "/", D:
//    for the CD-ROM root (ORV_CDROM, else the first mounted iso9660 or udf
//    file system) when there is one; any other drive, D: without a CD-ROM
//    and UNC names cannot be mapped;
//  - a relative path stays relative to the current folder.
#pragma once

#include <string>

#include "platform/types.h"

namespace orv::platform {

// The drive letter that stands for the CD-ROM drive when one exists.
constexpr char kCdromDrive = 'D';
constexpr char kSystemDrive = 'C';

// Answers false (and clears *hostPath) when the path names a drive or server
// that does not exist here, or is empty.
bool MapPath(const char* windowsPath, std::string* hostPath);

// The same, answering "" for a path that cannot be mapped.
std::string MapPath(const char* windowsPath);

// The folder standing for the root of the CD-ROM drive, "" when there is
// none: ORV_CDROM when set and not empty, else the mount table.
std::string CdromRoot();

// The first iso9660 or udf mount point listed in a mount table file
// (the format of /proc/mounts), "" when none is.
std::string FindCdromRootIn(const char* mountsFile);

}  // namespace orv::platform

// Drive queries, answered from the drives the mapping knows.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// Bit i set for drive 'A' + i: C always, D when a CD-ROM root exists.
DWORD GetLogicalDrives();
// root is "X:", "X:\" or "X:/".
UINT GetDriveType(LPCSTR root);
