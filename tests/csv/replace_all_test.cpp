// Tests of csv::replace_all, the replacement both streams escape with.
#include "csv/replace_all.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReplaceCase {
  const char* what;
  std::string text;
  std::string search;
  std::string replacement;
  std::string result;
};

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutSearchingInsertedText) {
  const std::vector<ReplaceCase> cases = {
      {"every occurrence", "a,b,,c", ",", "##", "a##b####c"},
      // The inserted "aa" is not searched again, or this would never end.
      {"replacement holds the search", "a", "a", "aa", "aa"},
      {"overlapping occurrences, leftmost first", "aaa", "aa", "b", "ba"},
      {"empty search changes nothing", "abc", "", "x", "abc"},
      {"removal", "x&quot;y&quot;", "&quot;", "", "xy"},
      {"not found", "abc", "d", "e", "abc"},
      {"empty text", "", ",", "##", ""},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    std::string& returned = csv::replace_all(text, c.search, c.replacement);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(&returned, &text);
  }
}

}  // namespace
