// The runner's report: one HTML page with the summary of a batch and one row
// per maze, each with its picture, a file beside the page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/safe_save.h"
#include "runner/batch.h"
#include "runner/run_record.h"

namespace runner {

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
  // The row of the batch's next run, with its picture.
  std::string Take(const RunRecord& record) override;
  // The row of `record` with the picture named `picture` (empty: none).
  void Add(const RunRecord& record, const std::string& picture);
  // Writes the summary and the rows, syncs the page and renames it into
  // place: a failure at any point leaves no page or the old one.
  files::SaveResult Finish();

  ReportPage() = default;
  ReportPage(const ReportPage&) = delete;
  ReportPage& operator=(const ReportPage&) = delete;
  ~ReportPage();

 private:
  void Spill(bool all);

  std::string page_;
  std::vector<std::string> pictures_;
  std::size_t taken_ = 0;
  files::ReplacingFile out_;
  int rows_fd_ = -1;
  int rows_error_ = 0;  // errno of the first failed write of the rows
  std::string buffer_;
  std::string href_prefix_;
  Tally tally_;
};

}  // namespace runner
