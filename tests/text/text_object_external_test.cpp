// Text objects whose content comes from a file beside the publication.
#include <fstream>
#include <iterator>

#include "orvfile/resource_manager.h"
#include "runtime/resource_object.h"
#include "tests/support/temp_file.h"
#include "tests/text/text_object_fixture.h"

namespace text_object_test {
namespace {

// Gives a text object its content from a file named by a child resource object, enters the page
// and reads back the model. Each case starts from the single run "kept", so finding "kept"
// afterwards means the file's text did not replace it. The file has to be named before Enter.
class TextObjectExternal : public TextObjectTest {
 protected:
  // SetRuns appends the paragraph end itself, so an untouched text reads back as "kept\n".
  void SetUp() override {
    TextObjectTest::SetUp();
    if (!app->GetResourceManager()) app->MakeResourceManager();
    AddText(ORVRect(0, 0, 400, 200));
    text->SetRuns({{"kept", nullptr}});
  }
  // The text's external text is a file child naming path as it stands.
  void NameFile(const std::string& path) {
    auto* child = new ORVPlayerExternalResourceObject(orv::classid::kExternalResourceObject, 30);
    auto* p = child->GetResourceProperties();
    p->identifier.fileName = path.c_str();
    p->identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    p->identifier.resourceType = orv::restype::kText;
    text->InsertAfter(child, nullptr);
    // The text refers to the child by its object code, so the child must be in the text's chain
    // and the code stored here.
    Props().externalText = child->code;
  }
  // A new page, view and text for the next case of a table.
  void Fresh() {
    // One fixture object serves every case of a table, so the flag left by the last Enter is
    // cleared by hand.
    TearDown();
    entered = false;
    SetUp();
  }
  std::string Model() {
    std::string out;
    for (KZRichText::Run* r = text->GetRuns(); r; r = r->next) out += std::string(r->Text(), size_t(r->Length()));
    return out;
  }
};

// A pair in either order, "\r\n" or "\n\r", is one paragraph end, as is a lone "\r" or "\n":
// "a\n\rb\nc" gives three paragraphs, not four. A NUL byte is dropped, and its case passes a
// length of 4 because a plain literal would stop at it.
TEST_F(TextObjectExternal, PlainTextLineEndsOfEveryKindBecomeParagraphs) {
  const struct {
    const char* suffix;
    std::string bytes;
    std::string model;
  } cases[] = {
      {".txt", "a\r\nb\rc", "a\nb\nc\n"},
      {".txt", "a\n\rb\nc", "a\nb\nc\n"},
      {".RTF", "{\\rtf1 x}", "{\\rtf1 x}\n"},  // the extension is matched as it is written
      {".txt", std::string("n\0ul", 4), "nul\n"},
      {".doc", "ignored", "kept\n"},
  };
  for (const auto& c : cases) {
    orv::test::TempBytesFile file(orv::writer::Bytes(c.bytes.begin(), c.bytes.end()), "text_external", c.suffix);
    Fresh();
    NameFile(file.path);
    Enter();
    EXPECT_EQ(Model(), c.model) << c.suffix << " " << c.bytes;
  }
}

TEST_F(TextObjectExternal, AnRtfFileIsTheContent) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/text/data/styled.rtf", std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(rtf.empty());
  orv::test::TempBytesFile file(orv::writer::Bytes(rtf.begin(), rtf.end()), "text_external", ".rtf");
  NameFile(file.path);
  Enter();
  // The property keeps the file's raw RTF, while the model holds the text read from it.
  EXPECT_EQ(std::string(Props().content.CStrOrEmpty()), rtf);
  EXPECT_EQ(Props().contentPending, 0);
  EXPECT_EQ(Model().find("kept"), std::string::npos);
  EXPECT_GT(text->GetLength(), 20);
}

TEST_F(TextObjectExternal, AMissingFileOrOneThatIsNotARegularFileLeavesTheContent) {
  // /dev/zero exists and opens but has no end, so reading it until end of file would never finish.
  for (const std::string path : {testing::TempDir() + "no_such_text.txt", std::string("/dev/zero")}) {
    Fresh();
    NameFile(path);
    Enter();
    EXPECT_EQ(Model(), "kept\n") << path;
  }
}

}  // namespace
}  // namespace text_object_test
