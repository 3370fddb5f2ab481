// Text from files made safe for SVG and HTML, and cut to fit.
#include "runner/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string FFFD = "\xEF\xBF\xBD";

TEST(MarkupTest, CleanTextKeepsValidCharactersAndReplacesTheRest) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain ASCII", "maze-0001.maze", "maze-0001.maze"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a stray continuation byte and a lone lead byte",
       "a\x80"
       "b\xC3",
       "a" + FFFD + "b" + FFFD},
      {"a sequence cut by an ASCII byte", "\xE2\x82x", FFFD + FFFD + "x"},
      {"an overlong slash", "\xC0\xAF", FFFD + FFFD},
      {"an overlong three-byte form", "\xE0\x80\xAF", FFFD + FFFD + FFFD},
      {"a surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
      {"C0 controls, tab and line feed too, and DEL", std::string("a\0b\t\n\x7F", 6),
       "a" + FFFD + "b" + FFFD + FFFD + FFFD},
      {"a C1 control", "\xC2\x85", FFFD},
      {"noncharacters", "\xEF\xB7\x90\xEF\xBF\xBE\xF0\x9F\xBF\xBF", FFFD + FFFD + FFFD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runner::CleanText(c.in), c.out);
  }
}

TEST(MarkupTest, ShortenTextCutsWholeCharacters) {
  const std::string ellipsis = "\xE2\x80\xA6";
  EXPECT_EQ(runner::ShortenText("abcdef", 6, true), "abcdef");
  EXPECT_EQ(runner::ShortenText("abcdefg", 6, true), ellipsis + "cdefg");
  EXPECT_EQ(runner::ShortenText("abcdefg", 6, false), "abcde" + ellipsis);
  // "é" is two bytes, "€" three: counted as one character each.
  EXPECT_EQ(runner::ShortenText("\xC3\xA9\xE2\x82\xAC"
                                "abc",
                                4, true),
            ellipsis + "abc");
  EXPECT_EQ(runner::ShortenText("ab\xC3\xA9\xE2\x82\xAC"
                                "c",
                                4, false),
            "ab\xC3\xA9" + ellipsis);
  EXPECT_EQ(runner::ShortenText("abc", 1, false), ellipsis);
}

TEST(MarkupTest, EscapesWhatMarkupWouldRead) {
  EXPECT_EQ(runner::EscapeMarkup("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(runner::MarkupText("&\xFF"), "&amp;" + FFFD);
}

}  // namespace
