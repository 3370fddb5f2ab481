// The report page: its summary and rows from the rows handed over, read back
// through a strict XML reader (the page is also well-formed XML), the names
// of its pictures, its failures, and its memory with many rows; with several
// robots the league, the matrix and each robot's page, against the runs'
// JSON lines.
#include "runner/report.h"

#include <gtest/gtest.h>

#include <sys/resource.h>  // getrusage
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/maze_generator.h"
#include "files/maze_file.h"
#include "runner/sim.h"
#include "runner/summary.h"
#include "tests/runner/json.h"
#include "tests/runner/xml.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;

// A run's record as the page gets it, and its picture's name.
struct Row {
  runner::RunRecord record;
  std::string picture;
};

// A run that completed when it has a pass 2, else stopped at the tick limit.
Row MakeRow(const std::string& file, std::optional<std::uint64_t> pass1,
            std::optional<std::uint64_t> pass2, std::optional<std::uint32_t> shortest,
            const std::string& picture) {
  Row row;
  runner::RunRecord& record = row.record;
  record.file = file;
  record.opened = true;
  record.outcome = pass2 ? runner::Outcome::Completed : runner::Outcome::TickLimit;
  record.ticks = pass1.value_or(0) + pass2.value_or(0);
  record.pass1_ticks = pass1;
  record.pass2_ticks = pass2;
  record.shortest = shortest;
  row.picture = picture;
  return row;
}

std::shared_ptr<testxml::Element> WritePage(const TempDir& temp, const std::string& pictures,
                                            const std::vector<Row>& rows,
                                            const runner::ReportRun& run = {}) {
  runner::ReportPage report;
  const files::SaveResult begun = report.Begin(temp / "report.html", pictures, {}, run);
  if (!begun.ok) throw std::runtime_error(begun.error);
  for (const Row& row : rows) report.Add(row.record, row.picture);
  const files::SaveResult finished = report.Finish();
  if (!finished.ok) throw std::runtime_error(finished.error);
  return testxml::Parse(ReadBytes(temp / "report.html"));
}

// The text of an element and everything in it.
std::string AllText(const testxml::Element& element) {
  std::string text = element.text;
  for (const auto& child : element.children) text += AllText(*child);
  return text;
}

// Each row of a table's body as the texts of its cells.
std::vector<std::vector<std::string>> Cells(const testxml::Element& table) {
  std::vector<std::vector<std::string>> rows;
  const std::vector<const testxml::Element*> bodies = table.All("tbody");
  if (bodies.size() != 1) throw std::runtime_error("not one table body");
  for (const auto& tr : bodies[0]->children) {
    std::vector<std::string> cells;
    for (const auto& cell : tr->children) cells.push_back(AllText(*cell));
    rows.push_back(cells);
  }
  return rows;
}

const testxml::Element& Table(const testxml::Element& page, const std::string& id) {
  const testxml::Element* table = page.With("id", id);
  if (table == nullptr) throw std::runtime_error("no table " + id);
  return *table;
}

const std::string DASH = "\xE2\x80\x94";

TEST(ReportTest, ThePageHoldsTheSummaryAndOneRowPerMazeInOrder) {
  TempDir temp;
  Row bounded = MakeRow("c.maze", std::nullopt, std::nullopt, std::nullopt, "c.svg");
  bounded.record.ticks = 10000;
  Row crashed = MakeRow("d.maze", 30, std::nullopt, 20, "d.svg");
  crashed.record.outcome = runner::Outcome::RobotFault;
  crashed.record.fault =
      core::Fault{core::FaultKind::Ended, "exited with <status> 3 & more", std::nullopt};
  Row unread;
  unread.record.file = "e.maze";
  unread.record.open_error = "e.maze: No such file or directory";
  const auto page =
      WritePage(temp, temp / "pics",
                {MakeRow("a.maze", 24, 24, 24, "a.svg"), MakeRow("b.maze", 40, 36, 24, "b.svg"),
                 bounded, crashed, unread, MakeRow("x/a.maze", 30, 24, 24, "a-2.svg"),
                 MakeRow("<i>&'.maze", 24, 24, 24, "<i>&'.svg")});

  EXPECT_EQ(Cells(Table(*page, "summary")),
            (std::vector<std::vector<std::string>>{{"Mazes", "7"},
                                                   {"Completed", "4"},
                                                   {"Not completed within the tick limit", "1"},
                                                   {"Robot errors", "1"},
                                                   {"Files that could not be read", "1"}}));
  // The means and the worst leave out what a maze lacks: the bounded run's
  // passes, the crashed robot's second pass.
  EXPECT_EQ(Cells(Table(*page, "figures")),
            (std::vector<std::vector<std::string>>{
                {"Pass 1 steps", "5", "29.6", "40", "b.maze"},
                {"Pass 2 steps", "4", "27.0", "36", "b.maze"},
                {"Pass 2 over the shortest way", "4", "1.13", "1.50", "b.maze"}}));

  const std::vector<std::vector<std::string>> rows = Cells(Table(*page, "runs"));
  const std::vector<std::vector<std::string>> expected{
      {"1", "a.maze", "", "completed", "24", "24", "24", "1.00"},
      {"2", "b.maze", "", "completed", "40", "36", "24", "1.50"},
      {"3", "c.maze", "", "not completed: stopped after 10000 ticks", DASH, DASH, DASH, DASH},
      {"4", "d.maze", "", "robot error: exited with <status> 3 & more", "30", DASH, "20", DASH},
      {"5", "e.maze", DASH, "cannot read e.maze: No such file or directory", DASH, DASH, DASH,
       DASH},
      {"6", "x/a.mazepicture a-2.svg: an earlier maze has its name", "", "completed", "30", "24",
       "24", "1.00"},
      {"7", "<i>&'.maze", "", "completed", "24", "24", "24", "1.00"},
  };
  EXPECT_EQ(rows, expected);

  // One robot: its page is the league's whole, titled by the robot, and
  // says what was run.
  EXPECT_EQ(AllText(*page->All("title").at(0)), "kestrune-sim: built-in over 7 mazes");
  EXPECT_EQ(Cells(Table(*page, "run")),
            (std::vector<std::vector<std::string>>{{"Set", "7 maze files from 2 folders"},
                                                   {"Robot", "built-in: the built-in robot"},
                                                   {"Files with lines the reader refused", "0"}}));
  EXPECT_EQ(page->With("id", "league"), nullptr);
  EXPECT_EQ(page->With("id", "matrix"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(temp / "report-robots"));

  // Each picture is a file beside the page, named relative to it, linked
  // and shown at a quarter of its size.
  std::vector<std::string> sources;
  for (const testxml::Element* img : Table(*page, "runs").All("img")) {
    sources.push_back(img->at("src"));
    EXPECT_EQ(img->at("width"), "164");
    EXPECT_EQ(img->at("loading"), "lazy");
  }
  EXPECT_EQ(sources,
            (std::vector<std::string>{"pics/a.svg", "pics/b.svg", "pics/c.svg", "pics/d.svg",
                                      "pics/a-2.svg", "pics/%3Ci%3E%26%27.svg"}));
  for (const testxml::Element* link : Table(*page, "runs").All("a")) {
    EXPECT_EQ(link->at("href"), link->children.at(0)->at("src"));
  }
  // The columns a script may sort by, the picture's excepted.
  std::vector<std::string> sorted;
  for (const testxml::Element* th : Table(*page, "runs").All("th")) {
    sorted.push_back(th->has("data-sort") ? th->at("data-sort") : "");
  }
  EXPECT_EQ(sorted, (std::vector<std::string>{"number", "text", "", "text", "number", "number",
                                              "number", "number"}));
}

TEST(ReportTest, PicturesAreNamedRelativeToThePage) {
  TempDir temp;
  std::filesystem::create_directories(temp.path() / "class");
  const struct {
    const char* name;
    std::string pictures;
    std::string src;
  } cases[] = {
      {"the page's own folder", temp.path().string(), "a%20b.svg"},
      {"the folder made beside the page", runner::PicturesFolderBeside(temp / "report.html"),
       "report-pictures/a%20b.svg"},
      {"a folder elsewhere, named from the working folder", temp / "class/../class/pics",
       "class/pics/a%20b.svg"},
      {"a folder above the page's", (temp.path().parent_path() / "pics").string(),
       "../pics/a%20b.svg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = WritePage(temp, c.pictures, {MakeRow("a b.maze", 24, 24, 24, "a b.svg")});
    const std::vector<const testxml::Element*> images = page->All("img");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->at("src"), c.src);
  }
  EXPECT_EQ(runner::PicturesFolderBeside("class/marks.html"), "class/marks-pictures");
  EXPECT_EQ(runner::PicturesFolderBeside("marks"), "marks-pictures");
}

TEST(ReportTest, APageThatCannotBeWrittenSaysSoAndLeavesTheOldOne) {
  TempDir temp;
  {
    runner::ReportPage report;
    const files::SaveResult missing = report.Begin(temp / "no/report.html", temp.path());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, (temp / "no/report.html") + ": No such file or directory");
  }
  {
    std::filesystem::create_directory(temp / "folder.html");
    runner::ReportPage report;
    const files::SaveResult folder = report.Begin(temp / "folder.html", temp.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, (temp / "folder.html") + ": Is a directory");
  }
  {
    // The rows do not fit on the disk: the old page stays, and no new file
    // is left beside it.
    test_support::WriteBytes(temp / "report.html", "old");
    runner::ReportPage report;
    ASSERT_TRUE(report.Begin(temp / "report.html", temp.path()).ok);
    const test_support::FileSizeLimit limit(1 << 16);
    for (int i = 0; i < 1000; ++i) {
      const Row row = MakeRow("a.maze", 24, 24, 24, "a.svg");
      report.Add(row.record, row.picture);
    }
    const files::SaveResult full = report.Finish();
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error, (temp / "report.html") + ": the rows could not be kept: File too large");
  }
  {
    // A league whose robots' pages have no folder to go in: said at once.
    test_support::WriteBytes(temp / "report-robots", "a file");
    runner::ReportPage report;
    const files::SaveResult begun =
        report.Begin(temp / "report.html", temp.path(), {},
                     {{{"a", "./a", {}}, {"b", "./b", {}}}, 100, "", "", ""});
    EXPECT_FALSE(begun.ok);
    EXPECT_EQ(begun.error.rfind(temp / "report-robots: ", 0), 0u) << begun.error;
  }
  EXPECT_EQ(ReadBytes(temp / "report.html"), "old");
  EXPECT_EQ(temp.Names(),
            (std::vector<std::string>{"folder.html", "report-robots", "report.html"}));
}

// A robot program's fault on a maze, after a pass 1 of `pass1` steps.
Row FaultRow(const std::string& file, std::uint64_t pass1, std::uint32_t shortest,
             core::FaultKind kind, const std::string& message, const std::string& log,
             const std::string& picture) {
  Row row = MakeRow(file, pass1, std::nullopt, shortest, picture);
  row.record.outcome = runner::Outcome::RobotFault;
  row.record.program = true;
  row.record.fault = core::Fault{kind, message, std::nullopt};
  row.record.robot_log = log;
  row.record.robot_log_left_out = 5;
  return row;
}

Row Unreadable(const std::string& file) {
  Row row;
  row.record.file = file;
  row.record.open_error = file + ": No such file or directory";
  return row;
}

// Each cell of a table's body by its class, "" without one.
std::vector<std::vector<std::string>> Classes(const testxml::Element& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& tr : table.All("tbody").at(0)->children) {
    std::vector<std::string> cells{tr->has("class") ? tr->at("class") : ""};
    for (const auto& cell : tr->children)
      cells.push_back(cell->has("class") ? cell->at("class") : "");
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> Hrefs(const testxml::Element& element) {
  std::vector<std::string> hrefs;
  for (const testxml::Element* a : element.All("a")) hrefs.push_back(a->at("href"));
  return hrefs;
}

const std::vector<runner::BatchRobot> THREE{
    {"alice", "python3 alice.py", {}}, {"bob <b>", "./bob", {}}, {"built-in", "", {}}};
// Their folders, as the batch makes them.
const char* const FOLDERS[] = {"alice", "bob__b_", "built-in"};

// Three robots over three mazes, in the batch's order: each maze's runs in
// the order of the robots. The built-in robot is best on m2, alice on m1,
// but alice fails m2: counted as the tick limit (100 steps) she ranks last.
std::vector<Row> LeagueRows() {
  Row bad_lines = MakeRow("m2.maze", 15, 12, 10, "m2.svg");
  const std::string reader =
      "csv::ifstream Conversion error at line no.:2, filename:m2.maze, token position:4, "
      "token:x, function:int f()";
  bad_lines.record.errors = {{2, reader}};
  Row built_in_m2 = MakeRow("m2.maze", 20, 11, 10, "m2.svg");
  built_in_m2.record.errors = bad_lines.record.errors;
  Row alice_m2 = FaultRow("m2.maze", 30, 10, core::FaultKind::Obstacle, "moved into <wall>",
                          "hit a\twall\n\x01", "m2.svg");
  alice_m2.record.errors = bad_lines.record.errors;
  Row built_in_m1 = MakeRow("m1.maze", 60, std::nullopt, 20, "m1.svg");
  built_in_m1.record.ticks = 100;
  std::vector<Row> rows{MakeRow("m1.maze", 40, 24, 20, "m1.svg"),
                        MakeRow("m1.maze", 50, 30, 20, "m1.svg"),
                        built_in_m1,
                        alice_m2,
                        bad_lines,
                        built_in_m2,
                        Unreadable("m3.maze"),
                        Unreadable("m3.maze"),
                        Unreadable("m3.maze")};
  // Each in its robot's folder, as the batch names them.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].picture.empty()) rows[i].picture = FOLDERS[i % 3] + ("/" + rows[i].picture);
  }
  return rows;
}

// The links named "transcript" on a page, by their targets.
std::vector<std::string> TranscriptLinks(const std::string& page) {
  std::vector<std::string> links;
  const auto parsed = testxml::Parse(ReadBytes(page));
  for (const testxml::Element* link : parsed->All("a")) {
    if (AllText(*link) == "transcript") links.push_back(link->at("href"));
  }
  return links;
}

TEST(ReportTest, EachRunsRowLinksItsTranscriptWhenTheBatchWritesThem) {
  TempDir temp;
  const std::string talk = temp / "talk";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked);
    runner::ReportPage report;
    runner::ReportRun run;
    if (linked) {
      run.transcripts_folder = talk;
      run.transcripts = {"a b.txt", "c.txt"};
    }
    ASSERT_TRUE(report.Begin(temp / "report.html", temp.path(), {}, run).ok);
    report.Take(MakeRow("a b.maze", 24, 24, 24, "").record);
    runner::RunRecord unread;
    unread.file = "c.maze";
    report.Take(unread);  // a file not read has no transcript
    ASSERT_TRUE(report.Finish().ok);
    EXPECT_EQ(TranscriptLinks(temp / "report.html"),
              linked ? std::vector<std::string>{"talk/a%20b.txt"} : std::vector<std::string>{});
  }

  // In a league each robot's page links its own, from the robots' folder.
  runner::ReportPage league;
  runner::ReportRun run{THREE, 100, "", "", ""};
  run.transcripts_folder = talk;
  for (const char* folder : FOLDERS) run.transcripts.push_back(folder + std::string("/m1.txt"));
  ASSERT_TRUE(league.Begin(temp / "league.html", temp.path(), {}, run).ok);
  for (int robot = 0; robot < 3; ++robot) league.Take(MakeRow("m1.maze", 24, 24, 24, "").record);
  ASSERT_TRUE(league.Finish().ok);
  for (const char* folder : FOLDERS) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(TranscriptLinks(runner::RobotPagesFolderBeside(temp / "league.html") + "/" + folder +
                              ".html"),
              std::vector<std::string>{"../talk/" + std::string(folder) + "/m1.txt"});
  }
}

TEST(ReportTest, ALeagueOpensWithTheTableThenTheMatrixAndAPagePerRobot) {
  TempDir temp;
  runner::ReportRun run{THREE, 100, "", "kestrune-sim --class class.txt m*.maze", "7"};
  const auto page = WritePage(temp, temp / "pics", LeagueRows(), run);

  EXPECT_EQ(AllText(*page->All("title").at(0)),
            "kestrune-sim: alice, bob <b> and built-in over 3 mazes");
  EXPECT_EQ(Cells(Table(*page, "run")),
            (std::vector<std::vector<std::string>>{
                {"Set", "3 maze files in ."},
                {"Robots", "3, in the league below"},
                {"Command line", "kestrune-sim --class class.txt m*.maze"},
                {"Seed", "7"},
                {"Files with lines the reader refused", "1"},
                {"Files that could not be read", "1"}}));

  // Ranked by the rule of the foot, the figures printed as the summary
  // prints them; an unreadable file is no maze of the league.
  const testxml::Element& league = Table(*page, "league");
  // Each robot's command under its name.
  EXPECT_EQ(Cells(league), (std::vector<std::vector<std::string>>{
                               {"1", "bob <b>./bob", "2", "2", "0", "0", "0", "0", "0", "0", "0",
                                "2.00", "1.50", "1.35", "1.20"},
                               {"2", "built-inthe built-in robot", "2", "1", "0", "0", "0", "0",
                                "0", "0", "1", "2.50", "2.00", "3.05", "1.10"},
                               {"3", "alicepython3 alice.py", "2", "1", "1", "0", "0", "0", "0",
                                "0", "0", "2.50", "2.00", "5.60", "1.20"}}));
  EXPECT_EQ(AllText(*league.All("tfoot").at(0)->All("td").at(0)), runner::LeagueRule(100));
  // A robot's name links its page, named as its folders are.
  EXPECT_EQ(Hrefs(league),
            (std::vector<std::string>{"report-robots/bob__b_.html", "report-robots/built-in.html",
                                      "report-robots/alice.html"}));

  const testxml::Element& matrix = Table(*page, "matrix");
  const std::string note =
      "line 2, field 4: \"x\" is not a number csv::ifstream Conversion error at line no.:2, "
      "filename:m2.maze, token position:4, token:x, function:int f()";
  EXPECT_EQ(Cells(matrix), (std::vector<std::vector<std::string>>{
                               {"1", "m1.maze", "1.20", "1.50", "tick limit"},
                               {"2", "m2.maze" + note, "obstacle", "1.20", "1.10"},
                               {"3", "m3.maze", "cannot read", "cannot read", "cannot read"}}));
  EXPECT_EQ(Classes(matrix), (std::vector<std::vector<std::string>>{
                                 {"failed", "n", "", "n best", "n", "n failed"},
                                 {"failed bad-lines", "n", "", "n failed", "n", "n best"},
                                 {"failed", "n", "", "n failed", "n failed", "n failed"}}));
  // A cell links that robot's picture of that maze; an unread file has none.
  EXPECT_EQ(Hrefs(matrix),
            (std::vector<std::string>{"pics/alice/m1.svg", "pics/bob__b_/m1.svg",
                                      "pics/built-in/m1.svg", "pics/alice/m2.svg",
                                      "pics/bob__b_/m2.svg", "pics/built-in/m2.svg"}));
  // The filter is a checkbox before the matrix, which the style reads.
  EXPECT_NE(page->With("id", "failed-only"), nullptr);

  // Alice's page: her rows as a page of one robot gives them, her fault
  // linked to her log, and the way back to the league.
  const auto alice = testxml::Parse(ReadBytes(temp / "report-robots/alice.html"));
  EXPECT_EQ(AllText(*alice->All("title").at(0)), "kestrune-sim: alice over 3 mazes");
  EXPECT_EQ(
      Cells(Table(*alice, "runs")),
      (std::vector<std::vector<std::string>>{
          {"1", "m1.maze", "", "completed", "40", "24", "20", "1.20"},
          {"2", "m2.maze" + note, "", "robot error: moved into <wall>", "30", DASH, "10", DASH},
          {"3", "m3.maze", DASH, "cannot read m3.maze: No such file or directory", DASH, DASH, DASH,
           DASH}}));
  EXPECT_EQ(Hrefs(Table(*alice, "runs")),
            (std::vector<std::string>{"../pics/alice/m1.svg", "../pics/alice/m2.svg", "#fault-1"}));
  EXPECT_EQ(Hrefs(*alice).at(0), "../report.html");
  const testxml::Element* fault = alice->With("id", "fault-1");
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(AllText(*fault->All("h3").at(0)), "1. m2.maze");
  // The log's lines and tabs stay; what no page can show does not.
  EXPECT_EQ(AllText(*fault->All("pre").at(0)), "hit a\twall\n\xEF\xBF\xBD");
  EXPECT_NE(AllText(*fault).find("the first 5 bytes left out"), std::string::npos);
  // A robot without faults says so.
  const auto bob = testxml::Parse(ReadBytes(temp / "report-robots/bob__b_.html"));
  EXPECT_EQ(Cells(Table(*bob, "summary")).at(1), (std::vector<std::string>{"Completed", "2"}));
  EXPECT_EQ(bob->With("id", "fault-1"), nullptr);
}

// Real runs of the built-in robot, as three robots: one with room to
// finish, one cut short by the tick limit, one whose runs a program's
// fault ended. Each pair's matrix cell and row on its robot's page say
// what the pair's JSON line says.
TEST(ReportTest, EveryPairAgreesWithItsJsonLine) {
  TempDir temp;
  std::vector<std::string> files;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    files.push_back(temp / ("maze-" + std::to_string(seed) + ".maze"));
    ASSERT_TRUE(
        files::SaveMazeFile(core::GenerateMaze(core::MazeKind::Corridors, seed), files.back()).ok);
  }
  std::vector<Row> rows;
  std::vector<testjson::Value> lines;
  for (const std::string& file : files) {
    for (const std::uint64_t max_ticks : {100000u, 60u, 100000u}) {
      Row row;
      row.record = runner::RunMaze(file, max_ticks);
      row.picture = std::filesystem::path(file).stem().string() + ".svg";
      if (rows.size() % 3 == 2) {
        row.record.program = true;
        row.record.outcome = runner::Outcome::RobotFault;
        row.record.pass2_ticks.reset();
        row.record.fault = core::Fault{core::FaultKind::Protocol, "said \"hello\"", std::nullopt};
      }
      lines.push_back(testjson::Parser(runner::RunJson(row.record)).ParseDocument());
      rows.push_back(std::move(row));
    }
  }
  const auto page = WritePage(temp, temp / "pics", rows, {THREE, 100000, "", "", ""});
  const std::vector<std::vector<std::string>> matrix = Cells(Table(*page, "matrix"));
  std::vector<std::vector<std::vector<std::string>>> own;
  for (const char* name : {"alice", "bob__b_", "built-in"}) {
    own.push_back(Cells(
        Table(*testxml::Parse(ReadBytes(temp / ("report-robots/" + std::string(name) + ".html"))),
              "runs")));
  }
  ASSERT_EQ(matrix.size(), files.size());
  const auto number = [](const testjson::Value& value) {
    return value.is_null() ? DASH : std::to_string(value.integer());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const testjson::Value& line = lines[i];
    const std::size_t maze = i / 3;
    const std::size_t robot = i % 3;
    SCOPED_TRACE("maze " + std::to_string(maze) + ", robot " + std::to_string(robot));
    const std::vector<std::string>& row = own[robot].at(maze);
    EXPECT_EQ(row[1], line["file"].string());
    EXPECT_EQ(row[4], number(line["pass1_ticks"]));
    EXPECT_EQ(row[5], number(line["pass2_ticks"]));
    EXPECT_EQ(row[6], number(line["shortest"]));
    const std::string& cell = matrix[maze][2 + robot];
    if (line["completed"].boolean()) {
      EXPECT_EQ(row[3], "completed");
      EXPECT_EQ(cell,
                runner::StepsOverShortest(static_cast<std::uint64_t>(line["pass2_ticks"].integer()),
                                          static_cast<std::uint64_t>(line["shortest"].integer())));
      EXPECT_EQ(row[7], cell);
    } else if (line.object().count("robot_error") != 0 && !line["robot_error"].is_null()) {
      EXPECT_EQ(row[3], "robot error: " + line["robot_error"].string());
      EXPECT_EQ(cell, "protocol");
    } else {
      EXPECT_EQ(row[3], "not completed: stopped after " + number(line["ticks"]) + " ticks");
      EXPECT_EQ(cell, "tick limit");
    }
  }
}

// The words of `line` after `name`, split at blanks.
std::vector<std::string> WordsAfter(const std::string& line, const std::string& name) {
  std::istringstream rest(line.substr(line.find(name) + name.size()));
  std::vector<std::string> words;
  for (std::string word; rest >> word;) words.push_back(word);
  return words;
}

TEST(ReportTest, TheSummaryAndThePageAgreeToTheLastDigit) {
  TempDir temp;
  {
    // One robot: 20 pass 1s of 1153 steps in all, a mean of 57.65 that a
    // double holds just below, and both print 57.7.
    std::vector<Row> rows;
    for (int i = 0; i < 20; ++i) rows.push_back(MakeRow("a.maze", i < 13 ? 58 : 57, 30, 24, ""));
    runner::Summary summary({}, 100, "");
    for (const Row& row : rows) summary.Take(row.record);
    std::ostringstream text;
    summary.Write(text);
    const auto page = WritePage(temp, temp.path(), rows);
    EXPECT_EQ(Cells(Table(*page, "figures")).at(0).at(2), "57.7");
    const std::string printed = text.str();
    const std::size_t at = printed.find("pass 1 steps");
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_EQ(WordsAfter(printed.substr(at, printed.find('\n', at) - at), "pass 1 steps").at(0),
              "57.7");
  }
  {
    // A league: each robot's row on standard error holds the page's figures.
    std::vector<Row> rows = LeagueRows();
    runner::Summary summary(THREE, 100, "");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].record.robot = i % 3;
      summary.Take(rows[i].record);
    }
    std::ostringstream text;
    summary.Write(text);
    const auto page = WritePage(temp, temp / "pics", rows, {THREE, 100, "", "", ""});
    const testxml::Element& league = Table(*page, "league");
    std::vector<std::string> names;
    for (const testxml::Element* a : league.All("a")) names.push_back(AllText(*a));
    const std::vector<std::vector<std::string>> cells = Cells(league);
    ASSERT_EQ(names.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::vector<std::string>& row = cells[i];
      SCOPED_TRACE(names[i]);
      std::istringstream lines(text.str());
      std::string line;
      while (std::getline(lines, line) && line.find("  " + names[i] + "  ") == std::string::npos) {
      }
      ASSERT_FALSE(line.empty()) << text.str();
      const std::vector<std::string> words = WordsAfter(line, "  " + names[i] + "  ");
      ASSERT_GE(words.size(), 13u);
      // mazes, completed, the faults, the tick limit, the means and medians
      EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 13),
                std::vector<std::string>(row.begin() + 2, row.begin() + 15));
    }
  }
}

TEST(ReportTest, BadLinesAreSaidInPlainWords) {
  // The reader's own message, from a real file.
  TempDir temp;
  std::string text;
  for (int y = 0; y < 16; ++y) {
    std::string line = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    if (y == 4) line[4] = 'o';
    if (y == 6) line = "0,0,,0,0,0,0,0,0,0,0,0,0,0,0,0";
    text += line + "\n";
  }
  text += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
  const std::string odd = temp / "a, token:b.maze";
  test_support::WriteBytes(odd, text);
  core::Grid grid{};
  const files::LoadResult load = files::LoadMazeFile(grid, odd);
  ASSERT_EQ(load.errors.size(), 2u);
  EXPECT_EQ(runner::BadLineWords(odd, load.errors[0]), "line 5, field 3: \"o\" is not a number");
  EXPECT_EQ(runner::BadLineWords(odd, load.errors[1]),
            "line 7, field 3: an empty field is not a number");

  // Views, and the error built in the loop: GCC 12 at -O3 takes the clean-up
  // of a half-built table of strings for a read of uninitialised ones.
  const struct {
    std::string_view name;
    std::uint32_t line;
    std::string_view message;
    std::string_view words;
  } cases[] = {
      {"the reader's last word on a file of bad lines", 101,
       "Load Maze stopped at line no.:101, filename:m.maze, after 100 lines that did not "
       "convert",
       "line 101: reading stopped after 100 lines that did not convert"},
      {"a message of another file, as it stands", 5,
       "csv::ifstream Conversion error at line no.:5, filename:other.maze, token position:3, "
       "token:o, function:f",
       "csv::ifstream Conversion error at line no.:5, filename:other.maze, token position:3, "
       "token:o, function:f"},
      {"a message cut short, as it stands", 5,
       "csv::ifstream Conversion error at line no.:5, filename:m.maze, token position:3",
       "csv::ifstream Conversion error at line no.:5, filename:m.maze, token position:3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const files::LoadError error{c.line, std::string(c.message)};
    EXPECT_EQ(runner::BadLineWords("m.maze", error), c.words);
  }
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine, so the resident set
// grows with every row made and freed; only a loose bound holds there.
constexpr long kMostGrowthKiB = 512 * 1024;
#else
constexpr long kMostGrowthKiB = 16 * 1024;
#endif

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(ReportTest, RowsDoNotStayInMemory) {
  // 40,000 rows of long names: some 48 MB of page, which the report spills
  // to a file instead of keeping; with 40 robots, their pages and the
  // matrix as well. Measured in a child, whose peak starts from where it was
  // forked.
  for (const std::size_t robots : {1u, 40u}) {
    SCOPED_TRACE(std::to_string(robots) + " robots");
    TempDir temp;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const long before = ResidentKiB();
      runner::ReportRun run;
      for (std::size_t i = 0; i < robots && robots > 1; ++i) {
        run.robots.push_back({"robot " + std::to_string(i), "./robot", {}});
      }
      runner::ReportPage report;
      bool ok = report.Begin(temp / "report.html", temp.path(), {}, run).ok;
      const std::string name = std::string(500, 'n') + ".maze";
      const Row row = MakeRow(name, 24, 24, 24, "a.svg");
      for (int i = 0; i < 40000 && ok; ++i) report.Add(row.record, row.picture);
      ok = ok && report.Finish().ok;
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      const long growth = ok ? usage.ru_maxrss - before : -1;
      const ssize_t written = ::write(pipe_fds[1], &growth, sizeof growth);
      ::_exit(written == sizeof growth ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    long growth = -2;
    ASSERT_EQ(::read(pipe_fds[0], &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_GE(growth, 0) << "the child could not write the page";
    EXPECT_LT(growth, kMostGrowthKiB);
    const std::string first_page =
        robots == 1 ? temp / "report.html" : temp / "report-robots/robot_0.html";
    EXPECT_GT(std::filesystem::file_size(first_page), 40000u / robots * 1000);
  }
}

}  // namespace
