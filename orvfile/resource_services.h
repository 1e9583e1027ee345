// What the resource manager and its resource files need of the application
// above them: the clock of the last tick, the file-error report, the
// missing-file prompt and the file manager. The application installs its
// services at start-up; without them the clock stands at 0, a missing file
// is given up, errors go unreported and paths resolve as a plain file
// manager resolves them.
#pragma once

#include <cstdint>

class ORVFileManager;

class ORVResourceServices {
 public:
  virtual uint32_t GetLastTickTime() = 0;
  // 2 asks the caller to retry; anything else gives the file up.
  virtual int32_t PromptMissingFile(const char* path, int32_t flag1, int32_t flag2) = 0;
  virtual void ReportFileError(int32_t code) = 0;
  // NULL when the application has none.
  virtual ORVFileManager* GetFileManager() = 0;

  // Not owned; NULL removes them.
  static void Install(ORVResourceServices* services);
  static ORVResourceServices* Installed();

 protected:
  ~ORVResourceServices() = default;
};
