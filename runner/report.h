// The runner's report: one HTML page with the summary of a batch and one row
// per maze, each with its picture, a file beside the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/safe_save.h"
#include "runner/batch.h"
#include "runner/sim.h"

namespace runner {

// One maze's row: what the page says of it, kept small, as a batch of many
// mazes hands one over for each.
struct ReportRow {
  std::string file;        // as named on the command line
  std::string picture;     // its picture's name in the pictures folder; empty: none
  std::string open_error;  // why the file could not be read; empty when it ran
  bool completed = false;
  std::uint64_t ticks = 0;
  std::optional<std::uint64_t> pass1_ticks;
  std::optional<std::uint64_t> pass2_ticks;
  std::optional<std::uint64_t> shortest;
  std::optional<std::string> robot_error;  // shown in place of the outcome
};

// The row of `run` of `file`; a run that could not open its file gives a
// row with its open_error.
ReportRow RowOf(const std::string& file, const MazeRun& run, std::optional<std::uint64_t> shortest,
                std::optional<std::string> robot_error, const std::string& picture);

// "class/report-pictures" for "class/report.html": the folder made beside
// a page for its pictures when no other is given.
std::string PicturesFolderBeside(const std::string& page);

// The page, written at Finish. The rows go to a file without a name in the
// page's folder as they are added, and are copied into the page after the
// summary, so that the memory taken does not grow with the rows.
class ReportPage final : public MazeSink {
 public:
  // Makes the page's new file and the rows' file at once, so that a page
  // that cannot be written is known before any maze runs. The pictures are
  // in `pictures_folder`, which the page names relative to its own folder;
  // `pictures` names the picture of each maze the batch will tell, in turn.
  files::SaveResult Begin(const std::string& page, const std::string& pictures_folder,
                          const std::vector<std::string>& pictures = {});
  // The row of the batch's next maze, with its picture and shortest way.
  std::string Take(const std::string& file, const MazeRun& run) override;
  void Add(const ReportRow& row);
  // Writes the summary and the rows, syncs the page and renames it into
  // place: a failure at any point leaves no page or the old one.
  files::SaveResult Finish();

  ReportPage() = default;
  ReportPage(const ReportPage&) = delete;
  ReportPage& operator=(const ReportPage&) = delete;
  ~ReportPage();

 private:
  struct Worst {
    std::uint64_t steps = 0;
    std::uint64_t shortest = 1;
    std::string file;
  };
  struct Figures {
    std::size_t count = 0;
    double sum = 0.0;
    std::optional<Worst> worst;
  };

  void Spill(bool all);

  std::string page_;
  std::vector<std::string> pictures_;
  std::size_t taken_ = 0;
  files::ReplacingFile out_;
  int rows_fd_ = -1;
  int rows_error_ = 0;  // errno of the first failed write of the rows
  std::string buffer_;
  std::string href_prefix_;
  std::size_t mazes_ = 0;
  std::size_t completed_ = 0;
  std::size_t bounded_ = 0;
  std::size_t robot_errors_ = 0;
  std::size_t unread_ = 0;
  Figures pass1_;
  Figures pass2_;
  Figures over_shortest_;
};

}  // namespace runner
