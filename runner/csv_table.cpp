// The CSV records of a league's runs.
#include "runner/csv_table.h"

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

}  // namespace runner
