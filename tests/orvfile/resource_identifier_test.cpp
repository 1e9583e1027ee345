// Resource identifiers, path resolution by location kind, and the shared
// publication file with its lock.
#include "orvfile/resource_identifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "library/auto_ptr.h"
#include "orvfile/file_manager.h"
#include "orvfile/publication_file.h"
#include "orvfile/record_reader.h"
#include "tests/orvfile/fixture.h"

using namespace orv_test;
using namespace orv::writer;

namespace {

// Builds an external identifier in one expression for the case tables. The default type 1 is also
// what a default-constructed identifier holds.
ORVExternalResourceIdentifier Ext(int16_t kind, const char* name, int32_t type = 1) {
  ORVExternalResourceIdentifier id;
  id.locationKind = kind;
  id.fileName = name;
  id.resourceType = type;
  return id;
}

// Kind 2 resolves against the CD-ROM root, 1 against the publication folder, and -1 takes the name
// as it stands. The other kinds in the table fail. For kind 2 a backslash is put between root and
// name when the name has none: "E:" and "MEDIA\A.AVI" give "E:\MEDIA\A.AVI".
TEST(FileManager, ResolvePathByKind) {
  struct Case {
    const char* cdrom;
    int16_t kind;
    const char* name;
    int32_t ok;
    const char* path;
  };
  const Case cases[] = {
      {"E:", 2, "\\MEDIA\\A.AVI", 1, "E:\\MEDIA\\A.AVI"},
      {"E:", 2, "MEDIA\\A.AVI", 1, "E:\\MEDIA\\A.AVI"},
      {"E:", 2, "", 1, "E:\\"},
      {"", 2, "MEDIA\\A.AVI", 0, ""},  // no drive: a missing file
      {"E:", 1, "x.bmp", 1, "C:\\PUB\\x.bmp"},
      {"E:", 1, "sub\\y.wav", 1, "C:\\PUB\\sub\\y.wav"},
      {"E:", -1, "D:\\any\\where.txt", 1, "D:\\any\\where.txt"},
      {"E:", 0, "x.bmp", 0, ""},
      {"E:", 3, "x.bmp", 0, ""},
      {"E:", -2, "x.bmp", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
    ORVPlayerFileManager m;
    m.SetPublicationFolder(KZString("C:\\PUB\\"));
    m.SetCdromRoot(KZString(c.cdrom));
    // The preset text shows that a failed resolution empties the path and does not leave the old
    // one behind.
    KZString path("preset");
    EXPECT_EQ(m.ResolvePath(Ext(c.kind, c.name), path), c.ok);
    EXPECT_STREQ(path.CStrOrEmpty(), c.path);
    // OpenFile gives an object whenever the path resolves. Here that says nothing about whether
    // the file exists; opening it is a separate step on the object.
    KZAutoPtr<KZFile> f(m.OpenFile(Ext(c.kind, c.name)));
    EXPECT_EQ(f.Get() != nullptr, c.ok == 1);
  }
  ORVFileManager m;
  m.SetPublicationFolder(KZString("C:\\PUB\\"));
  KZString folder;
  m.GetPublicationFolder(folder);
  EXPECT_TRUE(folder == "C:\\PUB\\");
}

// A directory for the life of the object. The process id keeps parallel test processes apart, but
// two objects in one process would share the directory, and the first to go would delete it for
// both.
class TempDir {
 public:
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("orv_res_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

TEST(FileManager, CdromRootFromTheSettingAndFilesFoundOnIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "media");
  std::ofstream(dir.path / "media" / "intro.wav") << "RIFF";
  const char* old = std::getenv("ORV_CDROM");
  // The old value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("ORV_CDROM", dir.path.c_str(), 1);
  ORVFileManager m;
  KZString root;
  m.GetCdromRoot(root);
  // The root is two characters long, like the "E:" used above, although the setting holds a full
  // directory path.
  EXPECT_EQ(root.Length(), 2);
  // The name has a backslash and other letter case than media/intro.wav on disk, and must still
  // lead to that file.
  KZAutoPtr<KZFile> f(m.OpenFile(Ext(2, "Media\\Intro.WAV")));
  ASSERT_NE(f.Get(), nullptr);
  EXPECT_EQ(f->Open(1), 1);
  f->Close();
  if (old) {
    setenv("ORV_CDROM", saved.c_str(), 1);
  } else {
    unsetenv("ORV_CDROM");
  }
}

TEST(ExternalResourceIdentifier, ReadFromTheNextSubFolders) {
  Container c;
  Folder& top = c.Slot(0);
  // A marker in the parent folder's own data, read at the end to show that reading the sub-folders
  // did not consume any of it.
  top.Data(Bytes{0xAA});
  top.Unnamed().Data(Record().String("pics\\a.bmp").I16(1).U8(2));
  top.Unnamed().Data(Record().String("b.wav").I16(-1));           // ends after the kind
  top.Unnamed().Data(Record().String("c").U8(2));                 // ends inside the kind
  top.Unnamed().Data(Bytes{});                                    // nothing at all
  top.Unnamed().Data(Record().String("e").I16(2).U8(7).U8(9));    // longer than needed
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  struct Want {
    bool reads;
    const char* name;
    int16_t kind;
    int32_t type;
  };
  // A record that ends after the kind is accepted and its type becomes 0, not the default 1. One
  // that ends inside the two-byte kind, or holds nothing, is incomplete. Extra bytes, such as the
  // 9 in the last record, are ignored.
  const Want wants[] = {
      {true, "pics\\a.bmp", 1, 2}, {true, "b.wav", -1, 0}, {false, "", 0, 0}, {false, "", 0, 0}, {true, "e", 2, 7},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    ORVExternalResourceIdentifier id;
    if (!w.reads) {
      EXPECT_THROW(id.Read(o.file), ORVFileIncompleteReadException);
    } else {
      ASSERT_NO_THROW(id.Read(o.file));
      EXPECT_TRUE(id.fileName == w.name);
      EXPECT_EQ(id.locationKind, w.kind);
      EXPECT_EQ(id.resourceType, w.type);
    }
    // The sub-folder is closed on failure too. Otherwise the depth would grow and the next Read
    // would look for its folder inside the broken one.
    EXPECT_EQ(o.file.Depth(), 1);
  }
  ORVExternalResourceIdentifier none;
  // The five sub-folders are used up, so a sixth Read reports a missing folder and not an
  // incomplete record.
  EXPECT_THROW(none.Read(o.file), ORVFileFolderNotFoundException);
  EXPECT_EQ(o.file.Depth(), 1);
  uint8_t b;
  o.file.ReadExact(&b, 1);  // the owner's record is untouched
  EXPECT_EQ(b, 0xAA);
}

TEST(ExternalResourceIdentifier, EqualAndCopy) {
  ORVExternalResourceIdentifier base = Ext(1, "a.bmp", 2);
  base.code = ORVObjectCode(1, 2, 3);
  struct Case {
    ORVExternalResourceIdentifier other;
    bool equal;
  };
  // The base has a code and the first case has none, yet they are equal: the code plays no part in
  // the comparison. The name is compared with its letter case.
  const Case cases[] = {
      {Ext(1, "a.bmp", 2), true}, {Ext(1, "A.BMP", 2), false}, {Ext(2, "a.bmp", 2), false}, {Ext(1, "a.bmp", 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(base.IsEqual(c.other), c.equal);
  ORVExternalResourceIdentifier copy;
  copy.CopyFrom(base);
  EXPECT_TRUE(copy.IsEqual(base));
  EXPECT_EQ(copy.code, ORVObjectCode(0, 0, 0));  // the code is not copied
  // Unlike CopyFrom, the copy constructor takes the code along.
  ORVExternalResourceIdentifier whole(base);
  EXPECT_EQ(whole.code, base.code);
  ORVExternalResourceIdentifier def;
  EXPECT_EQ(def.locationKind, -1);
  EXPECT_EQ(def.resourceType, 1);
  EXPECT_EQ(def.fileName.Length(), 0);
}

TEST(InternalResourceIdentifier, ReadInPlace) {
  Container c;
  // Each identifier takes five bytes of the same record, a four-byte id and then a one-byte type.
  // The third has four bytes left, one too few.
  c.Slot(0).Data(Record().U32(5).U8(2).U32(0xFFFFFFFF).U8(12).U32(3));
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  ORVInternalResourceIdentifier a, b, cut;
  EXPECT_EQ(a.resourceId, -1);
  EXPECT_EQ(a.type, 1);
  ORVRecordReader reader(o.file);
  a.Read(reader);
  b.Read(reader);
  EXPECT_EQ(a.resourceId, 5);
  EXPECT_EQ(a.type, 2);
  EXPECT_EQ(b.resourceId, -1);
  EXPECT_EQ(b.type, 12);
  EXPECT_FALSE(reader.Overrun());
  // Running out of data does not throw here; the reader only notes it. The id 3 is present but not
  // kept, so the identifier ends up with -1 and 1. Require then turns the noted overrun into an
  // exception.
  cut.Read(reader);  // the type byte is missing
  EXPECT_TRUE(reader.Overrun());
  EXPECT_EQ(cut.resourceId, -1);
  EXPECT_EQ(cut.type, 1);
  EXPECT_THROW(reader.Require(), ORVFileIncompleteReadException);
  EXPECT_FALSE(a.IsEqual(b));
  b.CopyFrom(a);
  EXPECT_TRUE(a.IsEqual(b));
}

class PublicationFileTest : public testing::Test {
 protected:
  // Replaces the file at the same path, so a test can change the version in the header between two
  // openings.
  void Write(uint32_t version) {
    Container c(version);
    c.Slot(0).Data(Bytes{1});
    ASSERT_TRUE(c.WriteFile(temp.path));
  }
  TempFile temp{Bytes{}};
  ORVExternalResourceIdentifier Id() { return Ext(-1, temp.path.c_str()); }
};

TEST_F(PublicationFileTest, UseCount) {
  Write(11);
  ORVPublicationFile holder(Id());
  ORVFile* a = holder.Acquire();
  ASSERT_NE(a, nullptr);
  ORVFile* b = holder.Acquire();
  EXPECT_EQ(a, b);
  EXPECT_EQ(holder.GetUsers(), 2);
  holder.Release(a);
  EXPECT_EQ(holder.GetUsers(), 1);
  // After one of the two releases the file must still be open and usable for the remaining user.
  EXPECT_EQ(b->GetVersion(), 11u);
  holder.Release(b);
  EXPECT_EQ(holder.GetUsers(), 0);
  holder.Release(b);  // no use outstanding: ignored
  EXPECT_EQ(holder.GetUsers(), 0);
  // Reopened afresh: the header is read again.
  Write(12);
  ORVFile* c = holder.Acquire();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetVersion(), 12u);
  holder.Release(c);
}

TEST_F(PublicationFileTest, FilesThatCannotBeOpened) {
  ORVPublicationFile missing(Ext(-1, "/nonexistent/x.orv"));
  EXPECT_EQ(missing.Acquire(), nullptr);
  ORVPublicationFile badKind(Ext(4, temp.path.c_str()));
  EXPECT_EQ(badKind.Acquire(), nullptr);
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test.
  std::string fifo = temp.path + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ORVPublicationFile pipe(Ext(-1, fifo.c_str()));
  EXPECT_EQ(pipe.Acquire(), nullptr);  // never blocks on a FIFO
  std::remove(fifo.c_str());
  ORVPublicationFile dir(Ext(-1, "/tmp"));
  EXPECT_EQ(dir.Acquire(), nullptr);
  EXPECT_EQ(dir.GetUsers(), 0);
}

// The holder source below captures nothing and finds the holder through this pointer, which
// therefore has to be set before a default lock acquires.
ORVPublicationFile* gHolder = nullptr;

TEST_F(PublicationFileTest, LockReleasesOnce) {
  Write(1);
  ORVPublicationFile holder(Id());
  // This use stays outstanding throughout. It keeps the count at 1, so one release too many would
  // show as 0; without it, the holder would ignore the extra release and hide the mistake.
  ORVFile* mine = holder.Acquire();
  ASSERT_NE(mine, nullptr);
  {
    ORVPublicationFileLock lock(&holder);
    ASSERT_TRUE(lock.Acquire());
    EXPECT_EQ(lock.GetFile(), mine);
    EXPECT_EQ(holder.GetUsers(), 2);
    lock.Release();
    lock.Release();
    EXPECT_EQ(holder.GetUsers(), 1);
  }  // and the destructor releases nothing more
  EXPECT_EQ(holder.GetUsers(), 1);
  // The default lock finds the application's holder through its source.
  gHolder = &holder;
  ORVPublicationFileLock::SetHolderSource([] { return gHolder; });
  {
    ORVPublicationFileLock lock;
    ASSERT_TRUE(lock.Acquire());
    EXPECT_EQ(holder.GetUsers(), 2);
  }
  EXPECT_EQ(holder.GetUsers(), 1);
  // The source is removed before the local holder goes away, since a later default lock would
  // otherwise reach a dead object.
  ORVPublicationFileLock::SetHolderSource(nullptr);
  ORVPublicationFileLock none;
  EXPECT_FALSE(none.Acquire());
  holder.Release(mine);
  EXPECT_EQ(holder.GetUsers(), 0);

  ORVPublicationFile missing(Ext(-1, "/nonexistent/x.orv"));
  ORVPublicationFileLock failed(&missing);
  EXPECT_FALSE(failed.Acquire());
  EXPECT_EQ(failed.GetFile(), nullptr);
}

}  // namespace
