// The file exceptions: classes without data (one kind excepted), thrown and
// caught by value by the file layer and its readers. The non-fatal branch is
// the everyday signal that a record has ended or an optional folder is absent.
#pragma once

#include <cstdint>

class ORVFileException {};

class ORVFileNonFatalException : public ORVFileException {};

// An absent folder: no such top-level slot, an id mismatch, no match below.
class ORVFileFolderNotFoundException : public ORVFileNonFatalException {};

// Fewer bytes than asked: the record ended.
class ORVFileIncompleteReadException : public ORVFileNonFatalException {};

// A stream clone, seek or read of the underlying file failed.
class ORVFileErrorException : public ORVFileException {};

// An entry runs past its folder, or a folder lacks what was asked of it.
class ORVFileCorruptFileException : public ORVFileException {};

// An operation a file implementation does not support.
class ORVFileAssertException : public ORVFileException {
 public:
  ORVFileAssertException(const char* sourceFile, int32_t sourceLine) : file(sourceFile), line(sourceLine) {}
  const char* file;
  int32_t line;
};
