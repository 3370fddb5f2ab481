// --csv FILE: one record per maze and robot, for a spreadsheet, quoted as
// RFC 4180 quotes them (the .maze format's writer in csv/ quotes by that
// format's own rules, which a spreadsheet does not read back).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fault.h"
#include "files/safe_save.h"
#include "runner/batch.h"
#include "runner/run_record.h"

namespace runner {

// A field as RFC 4180 writes it: as it is, or in double quotes with every
// double quote in it doubled when it holds a comma, a double quote, a
// carriage return or a line feed.
std::string CsvField(std::string_view text);

// A record: its fields as CsvField writes them, commas between them, and a
// carriage return and line feed after the last.
std::string CsvRecord(const std::vector<std::string_view>& fields);

// What a record holds of one robot's run on one maze.
struct CsvRun {
  std::string file;
  std::string robot;  // its name
  bool completed = false;
  std::optional<std::uint64_t> pass1_steps;
  std::optional<std::uint64_t> pass2_steps;
  std::optional<std::uint32_t> shortest;
  std::optional<core::FaultKind> fault;
  std::string fault_text;  // the fault's message, empty without one
};

// The header record: file, robot, completed, pass1_steps, pass2_steps,
// shortest, fault_kind, fault_text.
std::string CsvHeader();

// The record of `run`: completed as true or false, a number that is missing
// as an empty field, the fault's kind in the league's words (FaultWords).
std::string CsvRow(const CsvRun& run);

// What a record of a readable run holds for a CSV row; the robot is
// "built-in" on a batch of the built-in robot alone.
CsvRun CsvRunOf(const RunRecord& record);

// The --csv file: the header, then a record per readable maze and robot in
// the order the batch tells them, the file written aside and put in place
// at Finish, so that a failure leaves no file or the old one.
class CsvFile final : public MazeSink {
 public:
  // Makes the new file, so that one that cannot be written is known
  // before any maze runs.
  files::SaveResult Begin(const std::string& path);
  std::string Take(const RunRecord& record) override;
  files::SaveResult Finish();

 private:
  files::ReplacingFile out_;
  std::string buffer_;
};

}  // namespace runner
