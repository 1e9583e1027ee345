#include "library/exception.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/backend/trace.h"
#include "platform/crt/fatal_signal.h"
#include "platform/crt/new_handler.h"
#include "tests/support/files.h"

// Huge requests must come back as failures for the handler to see them.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using orv::test::ReadFile;

// The child: every report once, then a clean exit.
void ShowReports(const std::string& trace, const std::string& script) {
  setenv("ORV_BACKEND", "headless", 1);
  setenv("ORV_TRACE", trace.c_str(), 1);
  setenv("ORV_SCRIPT", script.c_str(), 1);
  ORVException* reports[] = {new ORVNewFailException(123), new ORVWaveErrorException(5),
                             new ORVMidiErrorException(-7), new ORVSEException(0xC0000005u),
                             new ORVUserExitException,      new ORVAssertException};
  for (ORVException* e : reports) {
    e->Report();
    delete e;
  }
  ORVNewFailException huge(static_cast<size_t>(1) << 40);
  huge.Report();
  // Ends without the exit-time leak check, which the font library's caches
  // would trip.
  orv::platform::FlushTrace();
  _exit(0);
}

// The reports run in a child process, headless, answering each box with
// RETURN; the trace shows what was shown.
TEST(ExceptionReportTest, TextsAndCaptions) {
  char dir[] = "/tmp/orvreport-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string trace = std::string(dir) + "/trace.txt";
  std::string script = std::string(dir) + "/script.txt";
  std::ofstream(script) << "1000 key RETURN\n2000 key RETURN\n3000 key RETURN\n4000 key RETURN\n";

  EXPECT_EXIT(ShowReports(trace, script), ::testing::ExitedWithCode(0), "");

  std::string text = ReadFile(trace);
  const char* expected[] = {
      "msgbox \"New failed : 123 bytes\" \"ORVSEEXCEPTION\" 0x2030",
      "msgbox \"WAVE ERROR : 5\" \"ORVEXCEPTION\" 0x2030",
      "msgbox \"WAVE ERROR : -7\" \"ORVEXCEPTION\" 0x2030",
      "msgbox \"New failed : 1099511627776 bytes\" \"ORVSEEXCEPTION\" 0x2030",
  };
  size_t at = 0;
  for (const char* line : expected) {
    size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << text;
    if (found != std::string::npos) at = found;
  }
  // The structured exception and the two marker classes show nothing.
  size_t boxes = 0;
  for (size_t p = text.find("msgbox"); p != std::string::npos; p = text.find("msgbox", p + 1)) ++boxes;
  EXPECT_EQ(boxes, 4u) << text;
  std::remove(trace.c_str());
  std::remove(script.c_str());
  rmdir(dir);
}

TEST(ExceptionTest, CatchFamilies) {
  struct Case {
    const char* name;
    void (*raise)();
    bool asException;  // caught as ORVException*
  };
  const Case cases[] = {
      {"wave", [] { throw new ORVWaveErrorException(1); }, true},
      {"midi", [] { throw static_cast<ORVException*>(new ORVMidiErrorException(2)); }, true},
      {"se", [] { throw new ORVSEException(3); }, true},
      {"translator", [] { TranslateSEException(0xC0000094u, nullptr); }, true},
      {"assert", [] { throw new ORVAssertException; }, true},
      {"new fail by value", [] { throw ORVNewFailException(9); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool caught = false;
    try {
      c.raise();
    } catch (ORVException* e) {
      caught = true;
      delete e;
    } catch (const ORVNewFailException& e) {
      EXPECT_EQ(e.Bytes(), 9);
    }
    EXPECT_EQ(caught, c.asException);
  }
  // Thrown by value, it is also what operator new's callers expect.
  try {
    NewFailHandler(77);
    FAIL() << "no exception";
  } catch (const std::bad_alloc& e) {
    EXPECT_EQ(dynamic_cast<const ORVNewFailException&>(e).Bytes(), 77);
  }
}

// Keeps the compiler from leaving out an allocation it can see through.
char* volatile g_sink = nullptr;

TEST(NewFailHandlerTest, ReportsTheRequestedSize) {
  _PNH previous = _set_new_handler(NewFailHandler);
  const size_t huge = static_cast<size_t>(1) << 46;
  int64_t reported = 0;
  try {
    g_sink = new char[huge];
    delete[] g_sink;
  } catch (const ORVNewFailException& e) {
    reported = e.Bytes();
  }
  EXPECT_EQ(reported, static_cast<int64_t>(huge));

  // The nothrow form answers NULL.
  g_sink = new (std::nothrow) char[huge];
  EXPECT_EQ(g_sink, nullptr);
  EXPECT_EQ(_set_new_handler(previous), NewFailHandler);

  // Without a handler the failure is a plain std::bad_alloc.
  bool plain = false;
  try {
    g_sink = new char[huge];
    delete[] g_sink;
  } catch (const ORVNewFailException&) {
  } catch (const std::bad_alloc&) {
    plain = true;
  }
  EXPECT_TRUE(plain);
}

void Restore() {
  const char text[] = "display restored\n";
  ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
}

// A processor fault ends the program quietly (no message box) after the
// display is restored.
TEST(FatalSignalDeathTest, FaultEndsTheProgram) {
  auto fault = [] {
    _set_se_translator(TranslateSEException);
    orv::platform::SetFatalSignalCleanup(Restore);
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  };
  EXPECT_EXIT(fault(), ::testing::ExitedWithCode(orv::platform::FatalSignalStatus(SIGSEGV)),
              "display restored\nfatal signal: SIGSEGV");
  auto divide = [] {
    _set_se_translator(TranslateSEException);
    raise(SIGFPE);
  };
  EXPECT_EXIT(divide(), ::testing::ExitedWithCode(orv::platform::FatalSignalStatus(SIGFPE)), "SIGFPE");
}

}  // namespace
