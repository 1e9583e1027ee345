// The WAVE chunk reader and the resource wave source: real files made by
// sox open with their format and data, and damaged ones are refused.
#include <gtest/gtest.h>

#include "media/wave_source.h"
#include "tests/media/wave_fixture.h"

namespace media_test {
namespace {

// Neighbouring bytes differ by 7 and a value returns only after 256 bytes, so a stretch read from
// a slightly wrong offset does not compare equal. With seed 1 the bytes run 1, 8, 15 and so on.
Bytes Samples(size_t n, uint8_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + seed);
  return b;
}

// Hands the reader only the header area but tells it the full file size. It can therefore check
// sizes against the whole file, while chunk headers beyond that area stay out of its sight. A
// shorter file is passed whole.
ORVWaveLayout Layout(const Bytes& file) {
  const uint32_t header = uint32_t(std::min<size_t>(file.size(), ORVResourceWaveSource::kHeaderBytes));
  return ReadWaveLayout(file.data(), header, file.size());
}

// The reference points into the layout's own bytes, so the layout must outlive it, and it may be
// used only after `ok` has been checked.
const WAVEFORMATEX& FormatOf(const ORVWaveLayout& l) { return *reinterpret_cast<const WAVEFORMATEX*>(l.format.data()); }

TEST(WaveLayout, FindsTheFormatAndTheDataOfWellFormedFiles) {
  struct Case {
    const char* name;
    Bytes file;
    uint32_t dataOffset, dataSize;
  };
  const Bytes pcm = Riff().Format(1, 2, 22050, 16).Chunk("data", Samples(400)).Build();
  // An odd-sized chunk before "fmt " is padded to an even length.
  const Bytes odd = Riff().Chunk("LIST", Samples(3)).Format(1, 1, 8000, 8).Chunk("data", Samples(100)).Build();
  // Chunks between the format and the data are walked over.
  const Bytes between = Riff().Format(1, 1, 8000, 8).Chunk("fact", Samples(4)).Chunk("data", Samples(9)).Build();
  // The offsets add up the 12-byte RIFF header, 8 bytes per chunk header and the padded contents.
  // Plain: 12 + 24 + 8 = 44. Odd chunk first: the 3 bytes of LIST take 4, so 12 + 8 + 4 + 24 + 8 =
  // 56. The 9 data bytes of the last case are followed by a pad byte that must not be counted in
  // the size.
  const Case cases[] = {
      {"plain", pcm, 44, 400},
      {"odd chunk first", odd, 12 + 8 + 4 + 24 + 8, 100},
      {"chunk between", between, 12 + 24 + 12 + 8, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ORVWaveLayout l = Layout(c.file);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.dataOffset, c.dataOffset);
    EXPECT_EQ(l.dataSize, c.dataSize);
    // Finds the same data a second way, from the file's end, so a mistake in the offsets above
    // would show. For 9 bytes the pad is skipped: the range runs from 10 before the end to 1
    // before it.
    EXPECT_EQ(Bytes(c.file.begin() + c.dataOffset, c.file.begin() + c.dataOffset + c.dataSize),
              Bytes(c.file.end() - long(c.dataSize) - long(c.dataSize & 1), c.file.end() - long(c.dataSize & 1)));
  }
}

TEST(WaveLayout, ASixteenByteFormatGrowsToEighteenWithNoExtraBytes) {
  // The chunk lacks the closing cbSize field of WAVEFORMATEX, so the reader has to add those two
  // bytes as 0. The helper derives the rest: a block of 2 * 16 / 8 = 4 bytes and 44 100 * 4 = 176
  // 400 bytes a second.
  Bytes file = Riff().Format(1, 2, 44100, 16).Chunk("data", Samples(8)).Build();
  ORVWaveLayout l = Layout(file);
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.format.size(), 18u);
  EXPECT_EQ(FormatOf(l).cbSize, 0);
  EXPECT_EQ(FormatOf(l).nBlockAlign, 4);
  EXPECT_EQ(FormatOf(l).nAvgBytesPerSec, 176400u);
  // PCM never keeps an extra size, whatever the file says.
  Bytes fmt = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 0x22, 0x11};
  // The last two bytes of the chunk claim 0x1122 extra bytes; with tag 1 the claim is dropped.
  l = Layout(Riff().Chunk("fmt ", fmt).Chunk("data", Samples(2)).Build());
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(FormatOf(l).cbSize, 0);
  // A compressed format keeps only the extra bytes its chunk holds.
  fmt[0] = 0x11;
  // The chunk now has 20 bytes, 18 of format and 2 extra, while its size field is set to 200
  // below. The reader must go by the chunk, giving 18 + 2 = 20; believing the field would let a
  // decoder read past the format.
  fmt.insert(fmt.end(), {2, 0});
  fmt[16] = 200;
  fmt[17] = 0;
  l = Layout(Riff().Chunk("fmt ", fmt).Chunk("data", Samples(2)).Build());
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.format.size(), 20u);
  EXPECT_EQ(FormatOf(l).cbSize, 2);
}

TEST(WaveLayout, RefusesDamagedFiles) {
  // Holds a valid format and no data. Chunk changes the object it is called on, so the cases below
  // extend copies, Riff(good), and leave this one as it is.
  const Riff good = Riff().Format(1, 1, 8000, 8);
  Bytes notWave = good.Build();
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  Bytes bigFormat = Riff().Chunk("fmt ", Samples(600)).Chunk("data", Samples(4)).Build();
  // Puts the data chunk at 12 + 24 + 8 + 520 = 564 bytes. The file is well formed, but the chunk
  // lies outside the area the reader is given.
  Bytes lateData = Riff().Format(1, 1, 8000, 8).Chunk("LIST", Samples(520)).Chunk("data", Samples(4)).Build();
  Bytes dataFirst = Riff().Chunk("data", Samples(4)).Format(1, 1, 8000, 8).Build();
  Bytes cut = Riff().Format(1, 2, 8000, 16).Chunk("data", Samples(400)).Build();
  // The sizes in the headers still describe the whole file, so the RIFF size now runs 100 bytes
  // past the end.
  cut.resize(cut.size() - 100);
  struct Case {
    const char* name;
    Bytes file;
  };
  // In "chunk size wraps" the stored size is 0xFFFFFFF8; adding the 8 header bytes in 32 bits
  // gives 0, and a walk computed that way would stay on the same chunk for ever. "No channels" and
  // "no rate" pass the block alignment and byte rate explicitly, because Format would otherwise
  // derive zeros for them and the case would no longer test one field.
  const Case cases[] = {
      {"empty", {}},
      {"not WAVE", notWave},
      {"RIFF size past the file", Riff(good).Chunk("data", Samples(4)).Build(9)},
      {"no data chunk", Riff(good).Build()},
      {"data before the format", dataFirst},
      {"format past the header area", bigFormat},
      {"data past the header area", lateData},
      {"data size past the RIFF size", Riff(good).Chunk("data", Samples(4), 0x1000).Build()},
      {"cut short", cut},
      {"chunk size wraps", Riff().Chunk("junk", Samples(4), int64_t(0xFFFFFFF8) - 4).Format(1, 1, 8000, 8)
                               .Chunk("data", Samples(4)).Build()},
      {"format shorter than 16 bytes", Riff().Chunk("fmt ", Samples(14)).Chunk("data", Samples(4)).Build()},
      {"no channels", Riff().Format(1, 0, 8000, 8, 1, 8000).Chunk("data", Samples(4)).Build()},
      {"no rate", Riff().Format(1, 1, 0, 8, 1, 8000).Chunk("data", Samples(4)).Build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Layout(c.file).ok);
  }
}

// Fields the player divides by, zeroed one at a time in a 16-byte format.
TEST(WaveLayout, RefusesFormatsWithAZeroFieldThePlayerDividesBy) {
  const Bytes good = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
  // Shows that the untouched format is accepted, so each refusal below can only come from the
  // field that was zeroed.
  ASSERT_TRUE(Layout(Riff().Chunk("fmt ", good).Chunk("data", Samples(4)).Build()).ok);
  // `at` is the field's byte offset within the chunk and `bytes` its width: the rate, for example,
  // is the four bytes from 4 on, 0x1F40 or 8000.
  const struct {
    const char* name;
    size_t at, bytes;
  } fields[] = {{"channels", 2, 2}, {"rate", 4, 4}, {"byte rate", 8, 4}, {"block alignment", 12, 2}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    Bytes fmt = good;
    std::fill_n(fmt.begin() + long(field.at), field.bytes, 0);
    EXPECT_FALSE(Layout(Riff().Chunk("fmt ", fmt).Chunk("data", Samples(4)).Build()).ok);
  }
}

// Files sox writes, through the resource manager.
TEST(ResourceWaveSource, OpensWhatSoxWritesAndLendsItsSamples) {
  SoundFiles files;
  struct Case {
    const char* name;
    const char* options;
    uint16_t tag, channels, bits;
  };
  const Case cases[] = {
      {"u8.wav", "-r 11025 -c 1 -b 8 -e unsigned-integer", 1, 1, 8},
      {"s16.wav", "-r 44100 -c 2 -b 16", 1, 2, 16},
      {"ima.wav", "-r 22050 -c 1 -e ima-adpcm", 0x11, 1, 4},
      {"ms.wav", "-r 22050 -c 2 -e ms-adpcm", 2, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Sox("-n " + std::string(c.options) + " " + files.Path(c.name) + " synth 1.5 sine 440"));
    const Bytes file = ReadAll(files.Path(c.name));
    // The same reader run over the file's bytes gives the offset and size to expect, so the source
    // is checked against the file without fixed numbers for sox's compressed output.
    const ORVWaveLayout expected = Layout(file);
    ASSERT_TRUE(expected.ok);
    ORVResourceWaveSource source(files.Resource(c.name));
    EXPECT_EQ(source.GetFormat(), nullptr) << "closed";
    ASSERT_TRUE(source.Open());
    const WAVEFORMATEX* f = source.GetFormat();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->wFormatTag, c.tag);
    EXPECT_EQ(f->nChannels, c.channels);
    EXPECT_EQ(f->wBitsPerSample, c.bits);
    EXPECT_EQ(source.GetDataSize(), expected.dataSize);
    EXPECT_EQ(uint64_t(expected.dataOffset) + expected.dataSize, file.size()) << "sox writes the data last";
    int32_t count = 0, bytes = 0;
    source.GetBufferPlan(count, bytes);
    EXPECT_EQ(count, 8);
    // One buffer holds one second at the format's average rate, so the eight make a ring of eight
    // seconds whatever the encoding.
    EXPECT_EQ(uint32_t(bytes), f->nAvgBytesPerSec);
    // Stretches from anywhere in the data are the file's bytes.
    for (uint32_t offset : {0u, 1u, source.GetDataSize() / 2, source.GetDataSize() - 10}) {
      const uint8_t* data = nullptr;
      uint32_t length = 10;
      // `length` goes in as the number of bytes wanted and comes back as the number lent; -1 is
      // the handle of a failed lock. The offsets include 1, which is not on a sample boundary in
      // the 16-bit file, and the last ten bytes, which end exactly with the data.
      const int32_t handle = source.Lock(offset, data, length);
      ASSERT_NE(handle, -1) << offset;
      ASSERT_EQ(length, 10u);
      // The bytes are compared while the lock is held, as they are only lent until Unlock.
      EXPECT_EQ(Bytes(data, data + length),
                Bytes(file.begin() + expected.dataOffset + offset, file.begin() + expected.dataOffset + offset + 10));
      source.Unlock(handle);
    }
    source.Close();
    EXPECT_EQ(source.GetFormat(), nullptr);
    // A clone is a new source over the same sound.
    std::unique_ptr<ORVWaveSource> clone(source.Clone());
    ASSERT_TRUE(clone->Open());
    EXPECT_EQ(clone->GetDataSize(), expected.dataSize);
  }
}

TEST(ResourceWaveSource, ASoundShorterThanTheHeaderAreaOpens) {
  SoundFiles files;
  // 0.01 s at 8000 one-byte samples a second is 80 bytes of data, the size expected below.
  ASSERT_TRUE(Sox("-n -r 8000 -c 1 -b 8 -e unsigned-integer " + files.Path("tiny.wav") + " synth 0.01 sine 440"));
  // Makes sure the file really is the short case: a read of the full header area would run past
  // its end.
  ASSERT_LT(ReadAll(files.Path("tiny.wav")).size(), ORVResourceWaveSource::kHeaderBytes);
  ORVResourceWaveSource source(files.Resource("tiny.wav"));
  ASSERT_TRUE(source.Open());
  EXPECT_EQ(source.GetDataSize(), 80u);
}

TEST(ResourceWaveSource, DamagedFilesDoNotOpen) {
  SoundFiles files;
  ASSERT_TRUE(Sox("-n -r 8000 -c 2 -b 16 " + files.Path("whole.wav") + " synth 1 sine 440"));
  Bytes cut = ReadAll(files.Path("whole.wav"));
  // Only the contents are halved; the RIFF header still states the full size, and the file is
  // refused for that before a lack of data is considered.
  cut.resize(cut.size() / 2);
  ORVResourceWaveSource shortened(files.Resource("cut.wav", cut));
  EXPECT_FALSE(shortened.Open());
  EXPECT_FALSE(shortened.FoundNoData()) << "the RIFF size runs past the file";
  // The 600 bytes of LIST move the data chunk to 12 + 24 + 608 = 644. FoundNoData tells this
  // refusal, with a format already found, from the other kinds of damage.
  const Bytes late = Riff().Format(1, 1, 8000, 8).Chunk("LIST", Bytes(600)).Chunk("data", Bytes(8)).Build();
  ORVResourceWaveSource farData(files.Resource("late.wav", late));
  EXPECT_FALSE(farData.Open());
  EXPECT_TRUE(farData.FoundNoData()) << "a format, but no data in the header area";
  ORVResourceWaveSource empty(files.Resource("empty.wav", Bytes{}));
  EXPECT_FALSE(empty.Open());
  // Resource 0 stands for no sound at all: opening fails, and as no format was read, FoundNoData
  // stays false.
  ORVResourceWaveSource missing(0);
  EXPECT_FALSE(missing.Open());
  EXPECT_FALSE(missing.FoundNoData());
}

}  // namespace
}  // namespace media_test
