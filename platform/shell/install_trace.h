// Trace lines of the installation pieces of the layer (DDE commands,
// programs and documents started).
#pragma once

#include <string>
#include <vector>

namespace orv::platform {

// The field as a trace string: in double quotes, with \", \\ and \n escaped.
std::string InstallTraceQuote(const std::string& text);
// One trace line: KIND followed by the fields, already formatted.
void TraceInstallEvent(const std::string& kind, const std::string& fields);

}  // namespace orv::platform
