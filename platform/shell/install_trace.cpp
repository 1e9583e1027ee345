#include "platform/shell/install_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace orv::platform {

std::string InstallTraceQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void TraceInstallEvent(const std::string& kind, const std::string& fields) {
  const char* file = getenv("ORV_TRACE");
  if (!file || !*file) return;
  std::string line = "0 " + kind + (fields.empty() ? "" : " " + fields) + "\n";
  int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t n = write(fd, line.data(), line.size());
  (void)n;
  close(fd);
}

}  // namespace orv::platform
