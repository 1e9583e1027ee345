/*
 * Passes installation events and their quoting straight on to the backend's trace, adding nothing
 * itself.
 */
#include "platform/shell/install_trace.h"

#include "platform/backend/trace.h"

namespace orv::platform {

std::string InstallTraceQuote(const std::string& text) { return TraceQuote(text); }

void TraceInstallEvent(const std::string& kind, const std::string& fields) { Trace(kind, fields); }

}  // namespace orv::platform
