// The runner's report: one HTML page with the summary of a batch and one row
// per maze, each with its picture, a file beside the page; with several
// robots, a league, a matrix of every maze and robot, and a page per robot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/safe_save.h"
#include "runner/batch.h"
#include "runner/league.h"
#include "runner/run_record.h"

namespace runner {

// "class/report-pictures" for "class/report.html": the folder made beside
// a page for its pictures when no other is given.
std::string PicturesFolderBeside(const std::string& page);

// "class/report-robots" for "class/report.html": the folder of the robots'
// own pages.
std::string RobotPagesFolderBeside(const std::string& page);

// What was run, as the page says it, so that a mark can be made again.
struct ReportRun {
  // The batch's robots, in the order each maze's runs come; none or one: a
  // page of one robot (none, or one without a name: the built-in robot), as
  // without a league. Each robot's page is named by its folder
  // (RobotFolders).
  std::vector<BatchRobot> robots;
  std::uint64_t max_ticks = DEFAULT_MAX_TICKS;  // the league's rule counts it
  std::string set;                              // empty: the count of the mazes and their folder
  std::string command_line;                     // empty: not shown
  std::string seed;  // the seed the set was generated with; empty: not known
};

// "line 5, field 3: "o" is not a number" for the reader's message of a bad
// line; a message it does not know, as it stands.
std::string BadLineWords(const std::string& file, const files::LoadError& error);

// The page, written at Finish. The rows go to files without a name in the
// page's folder as they are added, and are copied into the pages after the
// summary, so that the memory taken does not grow with the rows.
class ReportPage final : public MazeSink {
 public:
  // Makes the page's new file and the rows' file at once (and with several
  // robots the folder of their pages and each page's files), so that a page
  // that cannot be written is known before any maze runs. The pictures are
  // in `pictures_folder`, which the pages name relative to their own
  // folders; `pictures` names the picture of each run the batch will tell,
  // in turn, relative to that folder.
  files::SaveResult Begin(const std::string& page, const std::string& pictures_folder,
                          const std::vector<std::string>& pictures = {}, const ReportRun& run = {});
  // The row of the batch's next run, with its picture: the runs come in the
  // order of the mazes, and for each maze in the order of the robots.
  std::string Take(const RunRecord& record) override;
  // The row of `record`, the run of the next robot in turn, with the
  // picture named `picture` (empty: none).
  void Add(const RunRecord& record, const std::string& picture);
  // Writes the summary and the rows, syncs the pages and renames them into
  // place: a failure at any point leaves no page or the old one.
  files::SaveResult Finish();

  ReportPage();
  ReportPage(const ReportPage&) = delete;
  ReportPage& operator=(const ReportPage&) = delete;
  ~ReportPage();

  // The rows of one page, kept in a file as they come (defined in the
  // source).
  class Rows;
  // A page of runs, of one robot or of all (defined in the source).
  class RunsPage;

 private:
  void AddMatrixRow();

  std::string page_;
  ReportRun run_;
  std::vector<std::string> pictures_;
  std::vector<std::string> folders_;  // each robot's, and its page's name
  std::string pictures_href_;         // the pictures' folder from the page
  std::size_t taken_ = 0;
  std::size_t next_robot_ = 0;
  bool league_ = false;  // several robots: the league, the matrix and their pages
  std::set<std::string> maze_folders_;
  std::size_t bad_line_files_ = 0;
  std::size_t unreadable_ = 0;
  // With one robot, its page is this one; with several, one each, and the
  // matrix's rows.
  std::vector<std::unique_ptr<RunsPage>> runs_;
  std::unique_ptr<Rows> matrix_;
  std::unique_ptr<League> league_table_;
  files::ReplacingFile out_;
  // The runs of the maze whose matrix row is being made, one per robot.
  struct Cell {
    std::string text;
    std::string href;  // the picture's
    std::string kind;  // "best", "failed" or empty
    std::optional<std::uint64_t> pass2;
  };
  std::vector<Cell> cells_;
  std::string maze_file_;
  std::vector<files::LoadError> maze_errors_;
  bool maze_failed_ = false;
  std::size_t mazes_ = 0;
};

}  // namespace runner
