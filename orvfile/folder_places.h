// What the folder scans of one open container have learnt: where a
// folder's named sub-folders and its data entry lie. A folder opened again
// (every page load opens the folders above its page anew) then finds them
// without reading the entries before them again.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class KZFolderPlaces {
 public:
  // A sub-folder's place within its parent's content: where its entry
  // begins, where its content begins after the id, and the content length.
  struct Child {
    uint32_t entryStart;
    uint32_t contentStart;
    uint32_t length;
  };
  // The named sub-folders of one folder seen through ids of one length.
  // Every one whose entry begins before scannedTo is known; the first of
  // each id is kept, as a scan from the folder's start meets it first.
  struct Children {
    uint32_t scannedTo = 0;
    std::unordered_map<std::string, Child> byId;
  };
  // The folder's data entry, once a scan for it ended.
  struct Data {
    bool known = false;
    bool present = false;
    uint32_t contentStart = 0;
    uint32_t size = 0;
  };

  // Folders are told apart by where their content begins in the file.
  Children& ChildrenOf(uint64_t folderStart, uint32_t idLength) {
    return children[Key{folderStart, idLength}];
  }
  Data& DataOf(uint64_t folderStart) { return data[folderStart]; }

  // Records a sub-folder a scan passed; a later one of the same id keeps
  // the first. False once the record is full (a file of countless tiny
  // folders): the scan then learns nothing more.
  bool Remember(Children& of, std::string id, const Child& place) {
    if (of.byId.count(id)) return true;
    if (remembered >= kMaxChildren) return false;
    of.byId.emplace(std::move(id), place);
    ++remembered;
    return true;
  }

  static constexpr size_t kMaxChildren = 200000;

 private:
  struct Key {
    uint64_t start;
    uint32_t idLength;
    bool operator==(const Key& o) const { return start == o.start && idLength == o.idLength; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.start * 31 + k.idLength); }
  };
  std::unordered_map<Key, Children, KeyHash> children;
  std::unordered_map<uint64_t, Data> data;
  size_t remembered = 0;
};
