// Tests of csv::ofstream: row structure, escapes, quoting, number fields,
// the bytes on disk, write failures, and reading back what it wrote.
#include "csv/ofstream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "csv/ifstream.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;

struct WriteCase {
  const char* what;
  std::function<void(csv::ofstream&)> write;
  std::string bytes;
};

void MazeSettings(csv::ofstream& w) {
  w.use_delimiter(',', "$$");
  w.quote_text_fields(true, '"', "&quot;");
}

TEST(OfstreamTest, WritesRowsFieldsAndEscapes) {
  const std::vector<WriteCase> cases = {
      {"ints joined by the delimiter", [](auto& w) { w << 1 << 2 << 3 << '\n'; }, "1,2,3\r\n"},
      // No delimiter before the first field of a row, nor after the last.
      {"two rows", [](auto& w) { w << 1 << '\n'
                                   << 2 << 3 << '\n'; }, "1\r\n2,3\r\n"},
      {"empty row", [](auto& w) { w << 1 << '\n'
                                    << '\n'; }, "1\r\n\r\n"},
      {"negative int", [](auto& w) { w << -5; }, "-5"},
      {"text with delimiter, initial settings", [](auto& w) { w << std::string("a,b"); }, "a##b"},
      // The escape is empty, so the delimiter stays and forces quotes.
      {"delimiter without escape",
       [](auto& w) {
         w.use_delimiter(',', "");
         w << std::string("a,b");
       },
       "\"a,b\""},
      {"quote inside a quoted field",
       [](auto& w) {
         MazeSettings(w);
         w << std::string("say \"hi\"");
       },
       "\"say &quot;hi&quot;\""},
      {"quote without quoting", [](auto& w) { w << std::string("a\"b"); }, "a\"b"},
      {"empty text quoted",
       [](auto& w) {
         MazeSettings(w);
         w << std::string();
       },
       "\"\""},
      {"empty text unquoted", [](auto& w) { w << std::string("x") << std::string() << 'y'; },
       "x,,y"},
      {"delimiter char", [](auto& w) { w << ','; }, "##"},
      {"other char", [](auto& w) { w << 'a' << 'b'; }, "a,b"},
      {"int never quoted",
       [](auto& w) {
         MazeSettings(w);
         w << 7 << std::string("t") << 8;
       },
       "7,\"t\",8"},
      // A number is escaped like text when the delimiter is one of its characters.
      {"number holding the delimiter",
       [](auto& w) {
         w.use_delimiter('-', "$$");
         w << -5 << 6;
       },
       "$$5-6"},
      // Every line feed is stored as CR LF, as Windows text mode does;
      // every other byte goes out as it is.
      {"line feed inside text", [](auto& w) { w << std::string("a\nb"); }, "a\r\nb"},
      {"other bytes unchanged", [](auto& w) { w << std::string("\r\xFF\t"); }, "\r\xFF\t"},
      {"nothing written", [](auto&) {}, ""},
  };
  TempDir dir;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "out.csv";
    {
      csv::ofstream writer(path.c_str());
      c.write(writer);
      writer.flush();
      writer.close();
      EXPECT_TRUE(writer.good());
    }
    EXPECT_EQ(ReadBytes(path), c.bytes);
    // A writer without a file holds the same bytes in memory.
    csv::ofstream memory;
    c.write(memory);
    memory.flush();
    memory.close();
    EXPECT_TRUE(memory.good());
    EXPECT_EQ(memory.contents(), c.bytes);
  }
}

TEST(OfstreamTest, DestructionWritesOutWhatIsBuffered) {
  TempDir dir;
  { csv::ofstream((dir / "out.csv").c_str()) << 4 << '\n'; }
  EXPECT_EQ(ReadBytes(dir / "out.csv"), "4\r\n");
}

TEST(OfstreamTest, ReplacesAnExistingFile) {
  TempDir dir;
  test_support::WriteBytes(dir / "out.csv", "old content that is longer\n");
  { csv::ofstream((dir / "out.csv").c_str()) << 1; }
  EXPECT_EQ(ReadBytes(dir / "out.csv"), "1");
}

TEST(OfstreamTest, FailuresShowInTheStreamState) {
  TempDir dir;
  csv::ofstream missing((dir / "no/such/folder.csv").c_str());
  EXPECT_TRUE(missing.fail());
  missing << 1 << '\n';
  missing.close();
  EXPECT_TRUE(missing.fail());

  // A full device accepts the buffered bytes and fails when they are handed on.
  csv::ofstream full("/dev/full");
  ASSERT_TRUE(full.good());
  full << 1 << '\n';
  EXPECT_TRUE(full.good());
  full.flush();
  EXPECT_TRUE(full.fail());
}

TEST(OfstreamTest, ReadsBackThroughTheReaderWithMatchingSettings) {
  // Texts without line breaks, dollar signs or "&quot;".
  const std::vector<std::vector<std::string>> rows = {
      {"plain", "a,b", "a\"b", "\"quoted\"", "", " lead ", ","},
      {"\"", "\"\"", "x,\"y\",z", "##", "trailing,", "a;b"},
      {"one"},
  };
  TempDir dir;
  const std::string path = dir / "round.csv";
  {
    csv::ofstream writer(path.c_str());
    MazeSettings(writer);
    for (const auto& row : rows) {
      for (const std::string& field : row) {
        writer << field;
      }
      writer << '\n';
    }
    writer.close();
    ASSERT_TRUE(writer.good());
  }
  csv::ifstream reader(path.c_str());
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
  for (const auto& row : rows) {
    ASSERT_TRUE(reader.next_line());
    for (const std::string& field : row) {
      EXPECT_EQ(reader.next_field(), field);
    }
  }
  EXPECT_FALSE(reader.next_line());
}

}  // namespace
