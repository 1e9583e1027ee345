/*
 * Checks Windows-style file handles against real files in a temporary tree. Each test builds its
 * tree, opens names through CreateFile, and then checks results, byte counts and GetLastError. The
 * calls within a test build on one another: the file position carries over from step to step, and
 * a file created early is what a later open collides with.
 */
#include "platform/shell/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_tree.h"

namespace {

TEST(FileIoTest, ReadSeekAndSize) {
  TempTree tree;
  tree.File("Data/File.bin", "0123456789");
  // The case differs from Data/File.bin on disk; the open has to find it all the same.
  HANDLE h = CreateFile(tree.Windows("data\\file.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  char buf[16] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, buf, 4, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Two bytes before the end of 10 is position 8, so the read of 16 that follows gets only 2.
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 8u);
  EXPECT_TRUE(ReadFile(h, buf, 16, &got, nullptr));
  EXPECT_EQ(got, 2u);
  EXPECT_TRUE(ReadFile(h, buf, 16, &got, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 5u);
  // From position 5, going back 9 would give -4, which is refused.
  EXPECT_EQ(SetFilePointer(h, -9, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // Past 2 GiB through the high word: the position is unsigned.
  LONG high = 0;
  // With a high word given, the low word counts as unsigned: this is 2 GiB from the start. Without
  // it the same bits would be a negative distance.
  EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0x80000000u), &high, FILE_BEGIN), 0x80000000u);
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(CloseHandle(h));
  // A closed handle must be recognised as such by every call below, not treated as an open file.
  EXPECT_FALSE(CloseHandle(h));  // stale
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(h, buf, 1, &got, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(FileIoTest, CreateAndWrite) {
  TempTree tree;
  tree.Folder("Out");
  // The folder exists as Out and is found as such, while the new file keeps the name given here;
  // stat checks both through the host path.
  std::string name = tree.Windows("OUT\\new.txt");
  HANDLE h = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  EXPECT_TRUE(CloseHandle(h));
  struct stat st;
  ASSERT_EQ(stat(tree.Path("Out/new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
  // Without the create disposition a missing file fails.
  EXPECT_EQ(CreateFile(tree.Windows("out\\none.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Relies on the file written above: CREATE_NEW must refuse a name that exists.
  EXPECT_EQ(CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

// Devices, FIFOs and folders are refused at once, without blocking.
TEST(FileIoTest, OnlyRegularFilesOpen) {
  TempTree tree;
  // A plain read-only open of a FIFO waits for a writer, so a missing check would hang the test,
  // not just fail it.
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  tree.Folder("dir");
  for (std::string path : {tree.Path("fifo"), tree.Path("dir"), std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  // An unknown drive is a path that cannot be found, unlike the paths above, which exist but are
  // denied.
  EXPECT_EQ(CreateFile("Q:\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
