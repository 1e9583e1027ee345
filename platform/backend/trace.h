// The trace: one line per platform event, "MS KIND FIELDS", written to the
// file named by ORV_TRACE. Strings are quoted with \", \\ and \n escaped.
#pragma once

#include <cstdint>
#include <string>

namespace orv::platform {

bool TraceEnabled();
void Trace(const std::string& kind, const std::string& fields = "");
std::string TraceQuote(const std::string& text);
// Trace calls so far, traced or not: a trace line is a sign of activity.
uint64_t TraceLineCount();
void FlushTrace();

// Traces "exit CODE", flushes, and answers the code (for main's return).
int FinishProcess(int code);
// Traces "exit CODE", flushes and ends the process at once.
[[noreturn]] void ExitProcessWithCode(int code);

}  // namespace orv::platform
