// The report page: its summary and rows from the rows handed over, read back
// through a strict XML reader (the page is also well-formed XML), the names
// of its pictures, its failures, and its memory with many rows.
#include "runner/report.h"

#include <gtest/gtest.h>

#include <sys/resource.h>  // getrusage
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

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
                                            const std::vector<Row>& rows) {
  runner::ReportPage report;
  const files::SaveResult begun = report.Begin(temp / "report.html", pictures);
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
  EXPECT_EQ(ReadBytes(temp / "report.html"), "old");
  EXPECT_EQ(temp.Names(), (std::vector<std::string>{"folder.html", "report.html"}));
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
  // to a file instead of keeping. Measured in a child, whose peak starts
  // from where it was forked.
  TempDir temp;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const long before = ResidentKiB();
    runner::ReportPage report;
    bool ok = report.Begin(temp / "report.html", temp.path()).ok;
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
  EXPECT_GT(std::filesystem::file_size(temp / "report.html"), 40000u * 1000);
}

}  // namespace
