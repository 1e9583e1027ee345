// Loads page objects on first use and keeps them as a cache; in idle time
// the oldest-loaded page nobody uses is unloaded once more than ten are
// loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

class ORVPage;

class ORVPageManager {
 public:
  virtual ~ORVPageManager() = default;
  virtual BOOL LoadPage(ORVPage* page) = 0;
  virtual void ReleasePage(ORVPage* page) = 0;
  virtual void ForgetPage(ORVPage* page) = 0;
};

class ORVPlayerPageManager : public ORVPageManager {
 public:
  static constexpr int32_t kCachedPages = 10;

  struct Entry {
    ORVPage* page;
    uint32_t loadTime;
  };

  ORVPlayerPageManager() = default;
  ~ORVPlayerPageManager() override = default;

  BOOL LoadPage(ORVPage* page) override;
  void ReleasePage(ORVPage*) override {}
  void ForgetPage(ORVPage* page) override;
  // One eviction step of the idle work.
  void Purge();

  int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }
  bool IsLoaded(const ORVPage* page) const;
  const std::vector<Entry>& GetEntries() const { return entries; }

 private:
  std::vector<Entry> entries;  // in load order
};
