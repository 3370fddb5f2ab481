// Tests of csv::ifstream: lines, the byte-order mark, the tokenizer's quote
// and escape rules, and conversions with their error message.
#include "csv/ifstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>  // INT_MAX, INT_MIN
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/stream_reading.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// The settings Load Maze reads with.
void UseMazeSettings(csv::ifstream& reader) {
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
}

// Every line next_line returns before its first false, each read as one
// field (the contents hold no delimiter, quote or carriage return).
std::vector<std::string> Lines(const std::string& path) {
  csv::ifstream reader(path.c_str());
  std::vector<std::string> lines;
  while (reader.next_line()) {
    lines.push_back(reader.next_field());
  }
  return lines;
}

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// Each case's bytes, written to a file, read back as exactly its lines.
void ExpectLinesOfEach(const std::vector<LineCase>& cases) {
  TempDir dir;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "lines.csv";
    WriteBytes(path, c.bytes);
    EXPECT_EQ(Lines(path), c.lines);
  }
}

TEST(IfstreamTest, SplitsLinesAndRemovesTheByteOrderMarkOnce) {
  const std::vector<LineCase> cases = {
      // The three mark bytes go, the text after them stays.
      {"full mark",
       "\xEF\xBB\xBF"
       "abc\r\nd\r\n",
       {"abc", "d"}},
      // Only from the first line: a mark further on is text.
      {"mark on line 2",
       "\xEF\xBB\xBF"
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      // The first line is then empty, which ends the input.
      {"mark-only first line", "\xEF\xBB\xBF\r\nabc\r\n", {}},
      {"mark-only file", "\xEF\xBB\xBF", {}},
      // One or two of the mark's bytes are no mark and stay in the line.
      {"two mark bytes",
       "\xEF\xBB"
       "abc\n",
       {"\xEF\xBB"
        "abc"}},
      {"one mark byte",
       "\xEF"
       "abc\n",
       {"\xEF"
        "abc"}},
      {"two mark bytes only", "\xEF\xBB", {"\xEF\xBB"}},
      {"mark bytes in the wrong order",
       "\xBB\xEF\xBF"
       "x\n",
       {"\xBB\xEF\xBF"
        "x"}},
      // The last line needs no line end.
      {"last line without line end", "a\nb\nc", {"a", "b", "c"}},
      // CR LF reads as LF, as in Windows text mode.
      {"CR before LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      // The first blank line ends the input.
      {"blank line in the middle", "a\nb\n\nc\n", {"a", "b"}},
      {"CR LF blank line", "a\r\n\r\nb\r\n", {"a"}},
      {"blank first line", "\nabc\n", {}},
      {"single byte", "7", {"7"}},
      {"two bytes", "12", {"12"}},
      {"a single line end", "\n", {}},
      {"empty file", "", {}},
  };
  ExpectLinesOfEach(cases);
}

TEST(IfstreamTest, ReadsOnAfterABlankLineWhenCalledAgain) {
  TempDir dir;
  WriteBytes(dir / "f.csv", "a\n\nb\n");
  csv::ifstream reader((dir / "f.csv").c_str());
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.line_number(), 1u);
  EXPECT_FALSE(reader.next_line());
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.next_field(), "b");
  EXPECT_EQ(reader.line_number(), 2u);  // the blank line is not counted
  EXPECT_FALSE(reader.next_line());
}

TEST(IfstreamTest, MissingFileReadsAsNoLinesWithoutThrowing) {
  TempDir dir;
  const std::string path = dir / "missing.csv";
  csv::ifstream reader(path.c_str());
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.next_line());
  EXPECT_FALSE(reader.next_line());
  EXPECT_EQ(reader.next_field(), "");
}

struct FieldCase {
  const char* what;
  std::string line;
  bool maze_settings;
  std::vector<std::string> fields;  // taken in order from the first line
};

TEST(IfstreamTest, TokenizerSplitsAndDecodesFields) {
  const std::vector<FieldCase> cases = {
      // Past the end of the line every field is empty.
      {"three fields and one past the end", "1,0,1\n", false, {"1", "0", "1", "", ""}},
      {"CR before the line end", "1,0,1\r\n", false, {"1", "0", "1", ""}},
      {"empty middle field", "a,,b\n", false, {"a", "", "b"}},
      {"trailing delimiter", "a,b,\n", false, {"a", "b", "", ""}},
      // A lone CR ends a field, and also inside quotes.
      {"lone CR", "a\rb,c\n", false, {"a", "b", "c"}},
      {"CR inside quotes", "\"a\rb\"\n", true, {"\"a", "b\""}},
      {"quoted delimiter", "\"a,b\"\n", true, {"a,b"}},
      {"quoted field after a delimiter", "x,\"a,b\",y\n", true, {"x", "a,b", "y"}},
      {"doubled quote inside quotes", "\"a\"\"b\"\n", true, {"a\"b"}},
      {"quote inside an unquoted field", "a\"b,c\n", true, {"a\"b", "c"}},
      // The field runs to the end of the line, and its quote stays.
      {"unclosed quote", "\"a,b,c\n", true, {"\"a,b,c", ""}},
      {"lone quote", "\"\n", true, {""}},
      {"lone quote after a delimiter", "x,\"\n", true, {"x", ""}},
      {"empty quoted field", "\"\",x\n", true, {"", "x"}},
      {"delimiter escape", "a$$b,c\n", true, {"a,b", "c"}},
      {"escaped quote", "x&quot;y\n", true, {"x\"y"}},
      // Escaped quotes at both ends are not taken for surrounding quotes.
      {"escaped quotes at the ends", "&quot;x&quot;\n", true, {"\"x\""}},
      {"initial escape", "a##b,c\n", false, {"a,b", "c"}},
      // Without strip_quotes(true, ...) the surrounding quotes stay.
      {"quotes kept without stripping", "\"a,b\",c\n", false, {"\"a,b\"", "c"}},
  };
  TempDir dir;
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "fields.csv";
    WriteBytes(path, c.line);
    csv::ifstream reader(path.c_str());
    if (c.maze_settings) {
      UseMazeSettings(reader);
    }
    ASSERT_TRUE(reader.next_line());
    for (const std::string& expected : c.fields) {
      EXPECT_EQ(reader.next_field(), expected);
    }
  }
}

TEST(IfstreamTest, NextLineDropsTheFieldsLeftOnALine) {
  TempDir dir;
  WriteBytes(dir / "f.csv", "1,2,3\n4,5\n");
  csv::ifstream reader((dir / "f.csv").c_str());
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.next_field(), "1");
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.next_field(), "4");
  EXPECT_EQ(reader.next_field(), "5");
}

struct IntCase {
  const char* what;
  std::string field;
  int value;  // what the target holds afterwards, also after a failure
  bool throws;
};

TEST(IfstreamTest, ExtractsIntsByStandardConversion) {
  const std::vector<IntCase> cases = {
      {"leading blank", " 7", 7, false},
      {"plus sign", "+7", 7, false},
      {"minus sign", "-3", -3, false},
      {"trailing letters ignored", "7x", 7, false},
      {"leading zeros", "007", 7, false},
      {"quoted", "\"1\"", 1, false},
      {"largest int", "2147483647", INT_MAX, false},
      {"letter first", "x7", 0, true},
      {"empty field", "", 0, true},
      {"sign alone", "-", 0, true},
      // Out of range: the nearest limit is stored, then the error raised.
      {"above the range", "2147483648", INT_MAX, true},
      {"below the range", "-2147483649", INT_MIN, true},
  };
  TempDir dir;
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "ints.csv";
    WriteBytes(path, c.field + ",5\n");
    csv::ifstream reader(path.c_str());
    UseMazeSettings(reader);
    ASSERT_TRUE(reader.next_line());
    int value = 99;
    if (c.throws) {
      EXPECT_THROW(reader >> value, std::runtime_error);
    } else {
      EXPECT_NO_THROW(reader >> value);
    }
    EXPECT_EQ(value, c.value);
    // The failing field is consumed; the next extraction takes the next one.
    int next = 0;
    reader >> next;
    EXPECT_EQ(next, 5);
  }
}

// Extracts an int into `value`; the conversion's message when it fails.
std::optional<std::string> ConversionMessage(csv::ifstream& reader, int& value) {
  try {
    reader >> value;
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return std::nullopt;
}

std::optional<std::string> ConversionMessage(csv::ifstream& reader) {
  int value = 0;
  return ConversionMessage(reader, value);
}

TEST(IfstreamTest, ConversionErrorNamesLineFileTokenAndFunction) {
  TempDir dir;
  const std::string path = dir / "bad.maze";
  WriteBytes(path, "x7,1\r\n1,0,1\r\n");
  csv::ifstream reader(path.c_str());
  UseMazeSettings(reader);

  ASSERT_TRUE(reader.next_line());
  const std::optional<std::string> first = ConversionMessage(reader);
  ASSERT_TRUE(first.has_value());
  const std::string prefix = "csv::ifstream Conversion error at line no.:1, filename:" + path +
                             ", token position:1, token:x7, function:";
  ASSERT_EQ(first->substr(0, prefix.size()), prefix);
  // The compiler's own signature text of the int instantiation.
  const std::string signature = first->substr(prefix.size());
  EXPECT_NE(signature.find("operator>>"), std::string::npos) << signature;
  EXPECT_NE(signature.find("int"), std::string::npos) << signature;
  EXPECT_NE(signature.find("ifstream&"), std::string::npos) << signature;

  // A fourth field of a three-field line is empty and fails at position 4.
  ASSERT_TRUE(reader.next_line());
  EXPECT_FALSE(ConversionMessage(reader).has_value());
  EXPECT_FALSE(ConversionMessage(reader).has_value());
  EXPECT_FALSE(ConversionMessage(reader).has_value());
  const std::optional<std::string> fourth = ConversionMessage(reader);
  ASSERT_TRUE(fourth.has_value());
  EXPECT_EQ(fourth->substr(0, fourth->find(", function:")),
            "csv::ifstream Conversion error at line no.:2, filename:" + path +
                ", token position:4, token:");
}

TEST(IfstreamTest, MessageShowsTheDecodedToken) {
  TempDir dir;
  const std::string path = dir / "q.csv";
  WriteBytes(path, "\"a$$b&quot;\"\n");
  csv::ifstream reader(path.c_str());
  UseMazeSettings(reader);
  ASSERT_TRUE(reader.next_line());
  const std::optional<std::string> message = ConversionMessage(reader);
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find(", token:a,b\", function:"), std::string::npos) << *message;
}

TEST(IfstreamTest, OpenResetsTheSettings) {
  TempDir dir;
  WriteBytes(dir / "a.csv", "x;y,z\n");
  csv::ifstream reader((dir / "a.csv").c_str());
  reader.use_delimiter(';', "");
  reader.open((dir / "a.csv").c_str());
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.next_field(), "x;y");
}

// The int extraction against a string stream on the decoded field, as it
// was done before the reader converted fields itself: random lines of
// numbers, signs, blanks, quotes, escapes and delimiters, under the Load
// Maze settings, the defaults and settings whose delimiter, quote or escapes
// are digits, signs or blanks. Each step extracts an int or takes a field
// from both readers; values, failures and messages must agree.
TEST(IfstreamTest, IntExtractionKeepsTheStreamRulesOnRandomLines) {
  struct Settings {
    bool set;
    char delimiter;
    std::string delimiter_escape;
    bool strip;
    char quote;
    std::string escaped_quote;
  };
  const std::vector<Settings> settings = {
      {true, ',', "$$", true, '"', "&quot;"},    // Load Maze
      {false, ',', "", false, '"', ""},          // as open() leaves them
      {true, ';', "", false, '\'', ""},          // no escapes
      {true, '1', "10", true, '0', "+-"},        // digits and signs that are not numbers
      {true, '0', "$$", true, '"', "&quot;"},    // a digit that ends fields
      {true, ' ', "  ", true, '-', "\t"},        // blanks and signs that are not numbers
      {true, '"', "\"\"", true, '"', "&quot;"},  // the quote as the delimiter
  };
  const std::vector<std::string> pieces = {"0",
                                           "1",
                                           "7",
                                           "00",
                                           "+",
                                           "-",
                                           " ",
                                           "\t",
                                           "\v",
                                           "\f",
                                           ",",
                                           ",",
                                           "\"",
                                           "\"\"",
                                           "$$",
                                           "$",
                                           "&quot;",
                                           "&",
                                           "##",
                                           "#",
                                           "x",
                                           "\r",
                                           ";",
                                           "'",
                                           "\xEF\xBB\xBF",
                                           "\xFF",
                                           "2147483647",
                                           "2147483648",
                                           "-2147483648",
                                           "-2147483649",
                                           "99999999999999999999",
                                           "-0",
                                           "10",
                                           "+-"};
  TempDir dir;
  const std::string path = dir / "random.csv";
  std::mt19937 random(2024);
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  std::string signature;
  std::size_t failures = 0;
  std::size_t extractions = 0;
  for (const Settings& set : settings) {
    // One file of many lines for each setting; none is blank, which would
    // end the input.
    std::string bytes = "\xEF\xBB\xBF";
    std::vector<std::size_t> fields_per_line;
    for (int line = 0; line < 2000; ++line) {
      std::string text;
      for (std::size_t n = below(13); n > 0; --n) text += pieces[below(pieces.size())];
      if (text.empty() || text == "\r") text += "0";
      bytes += text + (below(2) == 0 ? "\n" : "\r\n");
      fields_per_line.push_back(
          static_cast<std::size_t>(std::count(text.begin(), text.end(), set.delimiter)) + 1);
    }
    WriteBytes(path, bytes);
    csv::ifstream reader(path.c_str());
    csv::ifstream by_stream(path.c_str());
    if (set.set) {
      for (csv::ifstream* r : {&reader, &by_stream}) {
        r->use_delimiter(set.delimiter, set.delimiter_escape);
        r->strip_quotes(set.strip, set.quote, set.escaped_quote);
      }
    }
    for (const std::size_t fields : fields_per_line) {
      ASSERT_TRUE(reader.next_line());
      ASSERT_TRUE(by_stream.next_line());
      SCOPED_TRACE("line " + std::to_string(reader.line_number()) + " with the settings of " +
                   std::string(1, set.delimiter));
      // Mostly the fields of the line, at times one or two past its end.
      for (std::size_t step = below(fields + 2) + 1; step > 0; --step) {
        if (below(4) == 0) {
          ASSERT_EQ(reader.next_field(), by_stream.next_field());
          continue;
        }
        int value = 99;
        int expected_value = 98;
        const std::optional<std::string> expected =
            test_support::ExtractIntByStream(by_stream, expected_value);
        const std::optional<std::string> message = ConversionMessage(reader, value);
        ++extractions;
        ASSERT_EQ(value, expected_value);
        ASSERT_EQ(message.has_value(), expected.has_value());
        if (message) {
          ++failures;
          ASSERT_TRUE(test_support::SameMessage(*message, *expected, signature)) << *message << "\n"
                                                                                 << *expected;
        }
      }
    }
    EXPECT_FALSE(reader.next_line());
    EXPECT_FALSE(by_stream.next_line());
  }
  EXPECT_GT(failures, extractions / 10);
  EXPECT_LT(failures, extractions * 9 / 10);
  EXPECT_NE(signature.find("operator>>"), std::string::npos) << signature;
}

// A line is kept to its first MAX_LINE_LENGTH bytes, counted after the mark
// and the carriage return before the line feed; the rest is skipped and the
// next line reads as usual.
TEST(IfstreamTest, LongLinesKeepTheirFirstBytesAndTheLinesAfterThem) {
  const std::size_t max = csv::MAX_LINE_LENGTH;
  const std::string a_max(max, 'a');
  const std::vector<LineCase> cases = {
      {"at the limit", a_max + "\nb\n", {a_max, "b"}},
      {"at the limit, with CR LF", a_max + "\r\nb\r\n", {a_max, "b"}},
      {"at the limit after the mark", "\xEF\xBB\xBF" + a_max + "\r\nb\n", {a_max, "b"}},
      {"one byte over", a_max + "z\nb\n", {a_max, "b"}},
      {"one byte over, with CR LF", a_max + "z\r\nb\n", {a_max, "b"}},
      {"a carriage return past the limit stays cut off", a_max + "zzzz\r\nb\n", {a_max, "b"}},
      {"a megabyte, without a line end", a_max + std::string(1 << 20, 'z'), {a_max}},
      {"a megabyte, then more lines",
       a_max + std::string(1 << 20, 'z') + "\nb\nc",
       {a_max, "b", "c"}},
      {"a megabyte of line ends after it", "b" + std::string(1 << 20, '\n'), {"b"}},
  };
  ExpectLinesOfEach(cases);
}

// The fields of a cut line are its first bytes' fields: a number cut short
// after its digits still converts, a quote opened before the cut stays open.
TEST(IfstreamTest, FieldsOfACutLineAreThoseOfItsFirstBytes) {
  TempDir dir;
  const std::string path = dir / "cut.csv";
  WriteBytes(path, "1,\"2," + std::string(csv::MAX_LINE_LENGTH, 'x') + "\",3\n7\n");
  csv::ifstream reader(path.c_str());
  UseMazeSettings(reader);
  ASSERT_TRUE(reader.next_line());
  int value = 0;
  reader >> value;
  EXPECT_EQ(value, 1);
  EXPECT_EQ(reader.next_field(), "\"2," + std::string(csv::MAX_LINE_LENGTH - 5, 'x'));
  EXPECT_EQ(reader.next_field(), "");
  ASSERT_TRUE(reader.next_line());
  reader >> value;
  EXPECT_EQ(value, 7);
}

TEST(IfstreamTest, InputEndsAtItsLimitWithoutAHalfReadLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t limit;
    std::vector<std::string> lines;
    bool reached;
  };
  // 20000 lines of 4 bytes: 80000 bytes, more than one block.
  std::string many;
  for (int i = 0; i < 20000; ++i) {
    many += "0,1\n";
  }
  const std::vector<Case> cases = {
      {"a file shorter than the limit", "abc\ndef\n", 10, {"abc", "def"}, false},
      {"a file that ends at the limit", "abc\ndef\ngh", 10, {"abc", "def", "gh"}, false},
      {"a line that ends at the limit", "abc\ndef\ngh\n", 11, {"abc", "def", "gh"}, false},
      {"a line past the limit is not returned", "abc\ndef\nghi", 10, {"abc", "def"}, true},
      {"the limit right after a line feed", "abc\ndef\nghi\n", 8, {"abc", "def"}, true},
      {"no limit at all", "abc\n", std::numeric_limits<std::uint64_t>::max(), {"abc"}, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "limit.csv";
    WriteBytes(path, c.bytes);
    csv::ifstream reader(path.c_str());
    reader.limit_input(c.limit);
    std::vector<std::string> lines;
    while (reader.next_line()) {
      lines.push_back(reader.next_field());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.input_limit_reached(), c.reached);
    EXPECT_FALSE(reader.next_line());
  }

  // Across blocks: exactly the lines within 70000 bytes.
  const std::string path = dir / "many.csv";
  WriteBytes(path, many);
  csv::ifstream reader(path.c_str());
  reader.limit_input(70000);
  std::size_t count = 0;
  while (reader.next_line()) {
    ASSERT_EQ(reader.next_field(), "0");
    ASSERT_EQ(reader.next_field(), "1");
    ++count;
  }
  EXPECT_EQ(count, 17500u);
  EXPECT_TRUE(reader.input_limit_reached());
}

TEST(IfstreamTest, EndlessDeviceEndsAtTheLimit) {
  csv::ifstream reader("/dev/zero");
  ASSERT_TRUE(reader.is_open());
  reader.limit_input(1 << 20);
  EXPECT_FALSE(reader.next_line());
  EXPECT_TRUE(reader.input_limit_reached());
  EXPECT_FALSE(reader.bad());
}

}  // namespace
