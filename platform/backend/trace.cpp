/*
 * Writes lines of time, kind and fields to the file that ORV_TRACE names, and counts them whether
 * or not there is one. A single shared TraceFile opens it at first use, and its lock keeps lines
 * from different threads apart. FinishProcess and ExitProcessWithCode add an exit line with the
 * code.
 */
#include "platform/backend/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/backend/backend.h"

namespace orv::platform {
namespace {

struct TraceFile {
  std::mutex lock;
  FILE* file = nullptr;
  bool opened = false;

  // The caller must hold `lock`. `opened` is set before the attempt, so an unset path or a failed
  // open is not tried again.
  FILE* Get() {
    if (!opened) {
      opened = true;
      const char* path = std::getenv("ORV_TRACE");
      if (path && *path) file = std::fopen(path, "w");
    }
    return file;
  }
};

TraceFile& TheTrace() {
  static TraceFile* trace = new TraceFile;  // outlives every static destructor
  return *trace;
}

std::atomic<uint64_t> g_lines{0};

}  // namespace

bool TraceEnabled() {
  TraceFile& t = TheTrace();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.Get() != nullptr;
}

uint64_t TraceLineCount() { return g_lines.load(); }

void Trace(const std::string& kind, const std::string& fields) {
  g_lines.fetch_add(1);
  TraceFile& t = TheTrace();
  DWORD now = Backend::Get().Now();  // not the program's reading: tracing costs no time
  std::lock_guard<std::mutex> guard(t.lock);
  FILE* f = t.Get();
  if (!f) return;
  if (fields.empty())
    std::fprintf(f, "%u %s\n", now, kind.c_str());
  else
    std::fprintf(f, "%u %s %s\n", now, kind.c_str(), fields.c_str());
  std::fflush(f);
}

// Escaped line breaks keep a quoted text on one trace line.
std::string TraceQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

void FlushTrace() {
  TraceFile& t = TheTrace();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.file) std::fflush(t.file);
}

int FinishProcess(int code) {
  Trace("exit", std::to_string(code));
  FlushTrace();
  return code;
}

// _Exit runs no destructors or atexit handlers and need not flush streams, hence the flushes
// before it.
void ExitProcessWithCode(int code) {
  FinishProcess(code);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace orv::platform
