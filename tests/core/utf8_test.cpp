// Tests for DecodeUtf8: what counts as a character and what does not.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeUtf8, TakesEachWellFormedLengthAndRefusesWhatRfc3629Forbids) {
  struct Case {
    std::string bytes;
    std::uint32_t code;
    std::size_t length;  // 0: refused
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},              // e acute
      {"\xE2\x82\xAC", 0x20AC, 3},        // euro sign
      {"\xF0\x9F\x98\x80", 0x1F600, 4},   // an emoji
      {"\xEF\xBF\xBF", 0xFFFF, 3},        // a noncharacter is still a character here
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},  // the last code point
      {"\x80", 0, 0},                     // a stray continuation byte
      {"\xC0\xAF", 0, 0},                 // overlong '/'
      {"\xE0\x80\xAF", 0, 0},             // overlong in three bytes
      {"\xED\xA0\x80", 0, 0},             // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},         // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},         // a lead byte never used
      {"\xE2\x82", 0, 0},                 // cut short by the end
      {"\xE2\x41\xAC", 0, 0},             // cut short by a plain byte
  };
  for (const Case& c : cases) {
    const core::Utf8Char decoded = core::DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
    if (c.length != 0) {
      EXPECT_EQ(decoded.code, c.code) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(DecodeUtf8, ReadsAtTheGivenOffset) {
  const std::string text = "ab\xC3\xA9";
  EXPECT_EQ(core::DecodeUtf8(text, 2).code, 0xE9u);
  EXPECT_EQ(core::DecodeUtf8(text, 3).length, 0u);  // the middle of a character
}

}  // namespace
