// The print dialog: answered by scripted keys in the probe program, it
// gives the chosen range in the flags and a printer DC; without a print
// folder there is no printer. The record's own checks run in process.
#include "platform/shell/print_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/printer.h"
#include "tests/platform/print/pdf_pages.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using orv::test::ProgramPath;
using orv::test::RunProgram;
using orv::test::ScratchDir;

struct ProbeRun {
  orv::test::RunResult result;
  fs::path folder;  // the print folder
};

ProbeRun Probe(const std::string& name, const std::string& flags, const std::string& script, bool printer = true,
          const std::string& pages = "0") {
  ProbeRun run;
  fs::path dir = ScratchDir("print-dialog-" + name);
  run.folder = dir / "printed";
  fs::create_directories(run.folder);
  run.result = RunProgram(ProgramPath("print_probe"), {flags, pages}, dir, script,
                          {{"ORV_PRINT_DIR", printer ? run.folder.string() : ""}});
  return run;
}

TEST(PrintDialog, ScriptedAnswersChooseTheRangeOrCancel) {
  struct Case {
    const char* name;
    const char* flags;
    const char* script;
    const char* answer;  // the probe's report: result, flags on return, DC
    const char* close;   // the dialog's close line
  };
  const Case cases[] = {
      // The dialog without the Selection button: OK prints all.
      {"no-selection-ok", "10010C", "1000 key RETURN\n", "printdlg 1 flags 10010C dc 1 copies 1", "dialog 1538 close 1"},
      // The Selection button chosen at first and kept.
      {"selection-kept", "100109", "1000 key RETURN\n", "printdlg 1 flags 100109 dc 1", "dialog 1538 close 1"},
      // "All" chosen by its mnemonic: the flags lose PD_SELECTION.
      {"all-chosen", "100109", "1000 text a\n2000 key RETURN\n", "printdlg 1 flags 100108 dc 1",
       "dialog 1538 close 1"},
      // Selection by the keyboard: TAB from "All" to "Selection", SPACE.
      {"selection-by-keys", "100108", "1000 key TAB\n2000 key SPACE\n3000 key RETURN\n",
       "printdlg 1 flags 100109 dc 1", "dialog 1538 close 1"},
      // A Selection button that is not offered cannot be chosen.
      {"selection-disabled", "10010C", "1000 text s\n2000 key RETURN\n", "printdlg 1 flags 10010C dc 1",
       "dialog 1538 close 1"},
      {"cancel", "100109", "1000 key ESCAPE\n", "printdlg 0 flags 100109 dc 0", "dialog 1538 close 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeRun run = Probe(c.name, c.flags, c.script);
    const auto& r = run.result;
    EXPECT_EQ(r.status, 0) << r.Joined();
    EXPECT_TRUE(r.Has("dialog 1538 open")) << r.Joined();
    EXPECT_TRUE(r.Has(c.close)) << r.Joined();
    EXPECT_TRUE(r.Has(c.answer)) << r.Joined();
    EXPECT_TRUE(fs::is_empty(run.folder));
  }
}

TEST(PrintDialog, TheDefaultPrinterComesWithoutADialog) {
  ProbeRun run = Probe("default", "100509", "");
  EXPECT_EQ(run.result.status, 0) << run.result.Joined();
  EXPECT_FALSE(run.result.Has("dialog 1538")) << run.result.Joined();
  EXPECT_TRUE(run.result.Has("printdlg 1 flags 100509 dc 1")) << run.result.Joined();
}

TEST(PrintDialog, ADocumentPrintedAfterOkIsInThePrintFolder) {
  ProbeRun run = Probe("print", "100109", "1000 key RETURN\n", true, "2");
  const auto& r = run.result;
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_TRUE(r.Has("print start \"Probe\" \"Probe-1.pdf\"")) << r.Joined();
  EXPECT_TRUE(r.Has("print page 2")) << r.Joined();
  EXPECT_TRUE(r.Has("print end \"Probe-1.pdf\" 2")) << r.Joined();
  EXPECT_EQ(orv::test::ReadPdfInfo((run.folder / "Probe-1.pdf").string()).pages, 2);
}

TEST(PrintDialog, WithoutAPrintFolderThereIsNoPrinter) {
  ProbeRun silent = Probe("none-default", "100509", "", false);
  EXPECT_EQ(silent.result.status, 0) << silent.result.Joined();
  EXPECT_TRUE(silent.result.Has("print noprinter")) << silent.result.Joined();
  EXPECT_TRUE(silent.result.Has("printdlg 0 flags 100509 dc 0")) << silent.result.Joined();
  EXPECT_FALSE(silent.result.Has("msgbox")) << silent.result.Joined();

  // Asked with the dialog, the user is told, and no dialog opens.
  ProbeRun asked = Probe("none-dialog", "10010C", "1000 key RETURN\n", false);
  EXPECT_EQ(asked.result.status, 0) << asked.result.Joined();
  EXPECT_TRUE(asked.result.Has("msgbox \"No printers are installed.\" \"Print\"")) << asked.result.Joined();
  EXPECT_FALSE(asked.result.Has("dialog 1538 open")) << asked.result.Joined();
  EXPECT_TRUE(asked.result.Has("printdlg 0 flags 10010C dc 0")) << asked.result.Joined();
}

TEST(PrintDialog, AWrongRecordIsRefused) {
  fs::path folder = ScratchDir("print-dialog-record");
  setenv("ORV_PRINT_DIR", folder.c_str(), 1);
  EXPECT_FALSE(PrintDlg(nullptr));
  struct Case {
    const char* name;
    DWORD size;
    DWORD flags;
    bool devMode;
    BOOL result;
  };
  const Case cases[] = {
      {"platform size", orv::platform::kPrintDlgRecordSize, PD_RETURNDEFAULT | PD_RETURNDC, false, TRUE},
      {"own size", sizeof(PRINTDLG), PD_RETURNDEFAULT | PD_RETURNDC, false, TRUE},
      {"no size", 0, PD_RETURNDEFAULT | PD_RETURNDC, false, FALSE},
      {"other size", 64, PD_RETURNDEFAULT | PD_RETURNDC, false, FALSE},
      {"a device mode with the default", orv::platform::kPrintDlgRecordSize, PD_RETURNDEFAULT | PD_RETURNDC, true,
       FALSE},
      {"a hook", orv::platform::kPrintDlgRecordSize, PD_RETURNDEFAULT | PD_ENABLEPRINTHOOK, false, FALSE},
      {"a template", orv::platform::kPrintDlgRecordSize, PD_ENABLEPRINTTEMPLATE, false, FALSE},
      {"printer set-up", orv::platform::kPrintDlgRecordSize, PD_PRINTSETUP, false, FALSE},
      {"no DC asked", orv::platform::kPrintDlgRecordSize, PD_RETURNDEFAULT, false, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PRINTDLG pd{};
    pd.lStructSize = c.size;
    pd.Flags = c.flags;
    if (c.devMode) pd.hDevMode = reinterpret_cast<HGLOBAL>(uintptr_t(0x10));
    EXPECT_EQ(PrintDlg(&pd), c.result);
    EXPECT_EQ(pd.hDC != nullptr, c.result && (c.flags & PD_RETURNDC));
    EXPECT_EQ(orv::gdi::IsPrinterDC(pd.hDC), pd.hDC != nullptr);
    if (pd.hDC) DeleteDC(pd.hDC);
  }
  unsetenv("ORV_PRINT_DIR");
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
