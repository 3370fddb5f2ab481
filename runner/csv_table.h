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

}  // namespace runner
