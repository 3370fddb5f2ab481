// Tests of the JSON writer: its punctuation and its string literals.
#include "runner/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(JsonWriterTest, PutsCommasAndColonsBetweenNestedValues) {
  std::string out = "kept:";
  runner::JsonWriter json(out);
  json.BeginObject();
  json.Key("a");
  json.BeginArray();
  json.EndArray();
  json.Key("b");
  json.BeginArray();
  json.Number(std::int64_t{-1});
  json.BeginArray();
  json.Number(std::uint64_t{2});
  json.Null();
  json.EndArray();
  json.Bool(false);
  json.EndArray();
  json.Key("c");
  json.BeginObject();
  json.EndObject();
  json.Key("d");
  json.Number(std::optional<std::uint64_t>());
  json.Key("e");
  json.Number(std::optional<std::uint64_t>(18446744073709551615u));
  json.Key("f\"");
  json.String("g");
  json.EndObject();
  EXPECT_EQ(out, R"(kept:{"a":[],"b":[-1,[2,null],false],"c":{},"d":null,)"
                 R"("e":18446744073709551615,"f\"":"g"})");
}

// Valid UTF-8 and printable ASCII pass as they are, in runs; quotes,
// backslashes and control bytes are escaped; each byte of a sequence that is
// not shortest-form UTF-8 of a scalar value becomes U+FFFD on its own.
TEST(JsonWriterTest, StringsEscapeWhatJsonNeedsAndReplaceBadUtf8) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"", R"("")"},
      {"maze-0001.maze", R"("maze-0001.maze")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {std::string("a\0b\x1F\x7F", 5), "\"a\\u0000b\\u001f\x7F\""},
      {"\r\n\t", R"("\u000d\u000a\u0009")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82\""},
      {"x\xFFy", R"("x\ufffdy")"},
      {"\xC3", R"("\ufffd")"},                                // cut short at the end
      {"\xE2\x82z", R"("\ufffd\ufffdz")"},                    // cut short before a letter
      {"\xC0\xAF", R"("\ufffd\ufffd")"},                      // overlong
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
      {"\"\xC3\xA9\"", "\"\\\"\xC3\xA9\\\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runner::JsonString(c.text), c.json) << c.json;
  }
}

}  // namespace
