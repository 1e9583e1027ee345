// Windows-style paths as the installation programs and profile files use
// them, mapped to host paths: "\" becomes "/", and each existing component
// is found without regard to case (DISK1.DAT finds disk1.dat).
#pragma once

#include <string>

namespace orv::platform {

std::string HostPath(const std::string& windowsPath);

// Joins a folder and a name with one separator.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace orv::platform
