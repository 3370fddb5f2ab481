// The CSV records of a league's runs.
#include "runner/csv_table.h"

#include "robot/robot_name.h"
#include "runner/league.h"

namespace runner {
namespace {

template <typename Number>
std::string Count(const std::optional<Number>& value) {
  return value ? std::to_string(*value) : std::string();
}

}  // namespace

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string CsvRecord(const std::vector<std::string_view>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) record += ',';
    record += CsvField(fields[i]);
  }
  return record + "\r\n";
}

std::string CsvHeader() {
  return CsvRecord({"file", "robot", "completed", "pass1_steps", "pass2_steps", "shortest",
                    "fault_kind", "fault_text"});
}

std::string CsvRow(const CsvRun& run) {
  const std::string pass1 = Count(run.pass1_steps);
  const std::string pass2 = Count(run.pass2_steps);
  const std::string shortest = Count(run.shortest);
  return CsvRecord({run.file, run.robot, run.completed ? "true" : "false", pass1, pass2, shortest,
                    run.fault ? FaultWords(*run.fault) : std::string_view(), run.fault_text});
}

CsvRun CsvRunOf(const RunRecord& record) {
  CsvRun run{
      .file = record.file,
      .robot = record.robot_name.empty() ? std::string(robot::BUILT_IN_NAME) : record.robot_name,
      .completed = record.Completed(),
      .pass1_steps = record.pass1_ticks,
      .pass2_steps = record.pass2_ticks,
      .shortest = record.shortest,
      .fault = std::nullopt,
      .fault_text = {}};
  if (record.fault) {
    run.fault = record.fault->kind;
    run.fault_text = record.fault->message;
  }
  return run;
}

files::SaveResult CsvFile::Begin(const std::string& path) {
  const files::SaveResult created = out_.Create(path);
  if (created.ok) buffer_ = CsvHeader();
  return created;
}

std::string CsvFile::Take(const RunRecord& record) {
  if (!record.opened) return "";
  buffer_ += CsvRow(CsvRunOf(record));
  // Written in blocks, so that the rows take no more memory as they come.
  if (buffer_.size() >= (1 << 16)) {
    out_.Write(buffer_);
    buffer_.clear();
  }
  return "";
}

files::SaveResult CsvFile::Finish() {
  out_.Write(buffer_);
  buffer_.clear();
  return out_.Commit(true);
}

}  // namespace runner
