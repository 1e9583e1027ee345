// The publication's bookmarks (0,0,14): pages the user marked, kept in a
// file of the temporary folder from one show to the next, with the steps
// between them and the bookmark list dialog.
#pragma once

#include <string>
#include <vector>

#include "orvfile/object_code.h"
#include "runtime/action_receiver.h"

class ORVPublication;

// What the bookmark dialog is given: the list it edits (replaced on OK),
// the page it was opened on and the publication whose pages it names.
struct ORVBookmarkRequest {
  std::vector<ORVObjectCode>* list = nullptr;
  ORVObjectCode pageCode{0, 0, 0};
  ORVObjectCode viewCode{0, 0, 0};
  ORVPublication* publication = nullptr;
};

class ORVBookmarks : public ORVActionReceiver {
 public:
  typedef ORVObjectCode BookData;

  explicit ORVBookmarks(ORVPublication* publication);
  // Writes the list back.
  ~ORVBookmarks() override;

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Load();
  void Save();
  void Add(const ORVObjectCode& page);
  void Clear();
  void Next();
  void Previous();
  void GoToCurrent();
  void ShowDialog(const ORVObjectCode& page, const ORVObjectCode& view);

  const std::vector<BookData>& GetBookmarks() const { return bookmarks; }
  int32_t GetCurrent() const { return current; }

  // The bookmark file of a publication file, in Windows form: the
  // temporary folder (TEMP, else TMPDIR, else "c:\"), "\", the file's base
  // name and ".bmk".
  static std::string FilePath(const std::string& publicationFileName);
  // The stored entries; false when the file cannot be opened.
  static bool ReadFile(const std::string& path, std::vector<BookData>* out);
  static bool WriteFile(const std::string& path, const std::vector<BookData>& entries);
  // Executes at once a page change to the entry (all -1 past the list's end).
  static void GoTo(const std::vector<BookData>& list, int32_t index);

 private:
  std::string OwnFilePath() const;

  std::vector<BookData> bookmarks;
  int32_t current = 0;
  ORVPublication* publication = nullptr;
  bool loaded = false;
};
