// The CSV records: RFC 4180 quoting field by field, and the records of runs
// with their header, line ends and missing values.
#include "runner/csv_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CsvTableTest, QuotesAFieldOnlyWhenItMustAndDoublesItsQuotes) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"maze-0001.maze", "maze-0001.maze"},
      {"", ""},
      // Blanks, semicolons, single quotes and UTF-8 are a field's own.
      {" Flood fill ", " Flood fill "},
      {"a;b 'c' \xC3\xA9", "a;b 'c' \xC3\xA9"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"one\ntwo", "\"one\ntwo\""},
      {"one\rtwo", "\"one\rtwo\""},
      {"one\r\ntwo", "\"one\r\ntwo\""},
  };
  for (const auto& c : cases) EXPECT_EQ(runner::CsvField(c.text), c.field) << c.text;
}

TEST(CsvTableTest, WritesTheHeaderAndARecordPerRunWithCrLf) {
  EXPECT_EQ(runner::CsvHeader(),
            "file,robot,completed,pass1_steps,pass2_steps,shortest,fault_kind,fault_text\r\n");
  EXPECT_EQ(runner::CsvRow({.file = "mazes/a,b.maze",
                            .robot = "built-in",
                            .completed = true,
                            .pass1_steps = 30,
                            .pass2_steps = 24,
                            .shortest = 24,
                            .fault = std::nullopt,
                            .fault_text = ""}),
            "\"mazes/a,b.maze\",built-in,true,30,24,24,,\r\n");
  // A fault in pass 2: its message keeps the lines of the robot's standard
  // error inside one quoted field.
  EXPECT_EQ(runner::CsvRow({.file = "c.maze",
                            .robot = "Wall \"W\" follower",
                            .completed = false,
                            .pass1_steps = 41,
                            .pass2_steps = std::nullopt,
                            .shortest = 24,
                            .fault = core::FaultKind::Ended,
                            .fault_text = "The robot ended.\nTraceback:\n  x = 1, y"}),
            "c.maze,\"Wall \"\"W\"\" follower\",false,41,,24,ended or crashed,"
            "\"The robot ended.\nTraceback:\n  x = 1, y\"\r\n");
}

}  // namespace
