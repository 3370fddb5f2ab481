// kestrune-sim: runs .maze files without a window and prints one JSON line
// per maze, for checking many mazes at once; also makes sets of random mazes.
#include <unistd.h>  // isatty

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/robot_option.h"
#include "kestrune/version.h"
#include "robot/child_process.h"
#include "robot/command.h"
#include "robot/process_tree.h"
#include "robot/program_robot.h"
#include "robot/protocol.h"
#include "robot/robot_name.h"
#include "runner/batch.h"
#include "runner/check.h"
#include "runner/class_list.h"
#include "runner/csv_table.h"
#include "runner/exit_status.h"
#include "runner/file_helpers.h"
#include "runner/generate.h"
#include "runner/greet.h"
#include "runner/picture.h"
#include "runner/report.h"
#include "runner/robot_templates.h"
#include "runner/summary.h"

namespace {

constexpr const char* PROGRAM = "kestrune-sim";

runner::ExitStatus UsageError(const std::string& message) {
  std::cerr << PROGRAM << ": " << message << "\n" << cli::TryHelp(PROGRAM) << "\n";
  return runner::EXIT_FAILED;
}

// The exit status once everything printed has been written: output that
// could not be written (a full disk, a closed pipe) is a failure too, or a
// set's seed, its only record, would be lost without a word.
runner::ExitStatus Finish(runner::ExitStatus status) {
  std::cout.flush();
  if (std::cout) return status;
  std::cerr << PROGRAM << ": cannot write the output\n";
  return runner::EXIT_FAILED;
}

// Whether the standard stream `fd` is a terminal.
bool Terminal(int fd) { return ::isatty(fd) == 1; }

// What the command line asks for.
struct Options {
  runner::BatchOptions batch;
  runner::GenerateOptions generate;
  std::uint32_t seed = 0;
  bool check = false;
  bool summary = false;
  std::string report;        // the report page; empty: none
  std::string csv;           // the CSV file; empty: none
  std::string command_line;  // as given, for the summary, the report and a set's record
  bool help = false;
  bool version = false;
  std::string robot_command;  // the last --robot's, as it is checked
  std::uint32_t robot_timeout_ms = 0;
  robot::Containment containment;
  std::string_view new_robot;  // the template --new-robot prints; empty: none
  // --robot, --class and --built-in in the order given: the robots' order.
  struct RobotGiven {
    enum class Kind { Program, ClassList, BuiltIn };
    Kind kind;
    std::string text;  // the command, or the class list's path
  };
  std::vector<RobotGiven> robots;
};

// --robot's check of its command, each command kept in turn.
cli::Take RobotOption(Options& o) {
  cli::Take check = cli::RobotCommand(
      o.robot_command, cli::EmptyCommand::Refused,
      [](std::string_view command) { return robot::SplitCommand(command).error.empty(); });
  return [&o, check](const std::string& value) -> std::optional<std::string> {
    std::optional<std::string> refused = check(value);
    if (!refused) o.robots.push_back({Options::RobotGiven::Kind::Program, o.robot_command});
    return refused;
  };
}

// The option table, each option's value kept in `o`, with what each option
// needs or excludes.
std::vector<cli::Option> OptionTable(Options& o) {
  return {
      {.help = "Usage: kestrune-sim [OPTION]... FILE.maze...\n"
               "       kestrune-sim --check FILE.maze...\n"
               "       kestrune-sim --generate=N --out=DIR [OPTION]...\n"
               "\n"
               "Runs each maze as Kestrune does when a user loads it and presses Start,\n"
               "ticking at once instead of every 250 ms, and prints one JSON object per\n"
               "maze on its own line, in the order of the files.\n"},
      {.name = "max-ticks",
       .value = "N",
       .help = "stop a run after N ticks in all (default 10000)",
       .take = cli::Whole(o.batch.max_ticks)},
      {.name = "weights-dir",
       .letter = 'w',
       .value = "DIR",
       .help = "also save each robot's final map as DIR/NAME.wei; DIR is made if missing",
       .take = cli::Text(o.batch.weights_dir)},
      {.name = "jobs",
       .letter = 'j',
       .value = "N",
       .help = "run N mazes at a time, 1 to 1024 (default: the number of processors this "
               "process may use); the output is the same for every N",
       .take = cli::Whole(o.batch.jobs, 1u, runner::MAX_JOBS)},
      {.name = "pictures",
       .value = "DIR",
       .help = "also draw each run as DIR/NAME.svg: the board, the ways of both passes and "
               "their steps against the shortest way; DIR is made if missing",
       .take = cli::Text(o.batch.pictures_dir)},
      {.name = "pictures-map",
       .help = "show the robot's final map in the pictures, as the distances in the cells",
       .take = cli::Set(o.batch.pictures_map),
       .needs = {{"pictures", "report"}}},
      {.name = "transcripts",
       .value = "DIR",
       .help = "also write each run's transcript as DIR/NAME.txt: the maze, then every line "
               "exchanged with the robot and its standard error, each with its step; DIR is "
               "made if missing",
       .take = cli::Text(o.batch.transcripts_dir)},
      {.name = "report",
       .value = "FILE.html",
       .help = "also write one page with the summary and a row per maze with its picture, "
               "from the --pictures folder or else from FILE-pictures beside the page",
       .take = cli::Text(o.report)},
      {.name = "robot",
       .value = "COMMAND",
       .help = "run each maze with this robot program instead of the built-in robot, started "
               "afresh for every maze; its words split as a shell splits them, and never run "
               "through one; each line then ends with \"robot_error\" and \"robot_name\"; "
               "given again, every maze runs with each robot",
       .take = RobotOption(o)},
      {.name = "class",
       .value = "FILE",
       .help = "run each maze with every robot of this class list: a line per robot, its name, "
               "a tab and its command, relative to the list's folder",
       .take = [&o](const std::string& value) -> std::optional<std::string> {
         o.robots.push_back({Options::RobotGiven::Kind::ClassList, value});
         return std::nullopt;
       }},
      {.name = "built-in",
       .help = "with --robot or --class, the built-in robot too, as a robot named \"built-in\"",
       .take = [&o](const std::string&) -> std::optional<std::string> {
         o.robots.push_back({Options::RobotGiven::Kind::BuiltIn, {}});
         return std::nullopt;
       },
       .needs = {{"robot", "class"}}},
      {.name = "robot-timeout",
       .value = "MS",
       .help = "the time the robot has from a sense to its move, in milliseconds, 1 to "
               "3600000 (default 2000)",
       .take = cli::Whole(o.robot_timeout_ms, 1u, 3600000u),
       .needs = {{"robot", "class"}}},
      {.name = "robot-memory",
       .value = "MB",
       .help = "the memory the robot and its processes may hold, in MiB, 16 to 1048576 "
               "(default 1024; where no cgroup can be made, each process's address space)",
       .take =
           cli::Whole(o.containment.limits.memory_mib, std::uint64_t{16}, std::uint64_t{1} << 20),
       .needs = {{"robot", "class"}}},
      {.name = "robot-processes",
       .value = "N",
       .help = "the processes the robot may run at once, 1 to 65536 (default 256; held "
               "where a cgroup can be made)",
       .take = cli::Whole(o.containment.limits.processes, std::uint64_t{1}, std::uint64_t{65536}),
       .needs = {{"robot", "class"}}},
      {.name = "robot-cpu",
       .value = "SECONDS",
       .help = "the processor time each of the robot's processes may use in a run, 1 to "
               "86400 (default 300)",
       .take = cli::Whole(o.containment.limits.cpu_seconds, std::uint64_t{1}, std::uint64_t{86400}),
       .needs = {{"robot", "class"}}},
      {.name = "robot-file-size",
       .value = "MB",
       .help = "the largest file the robot may write, in MiB, 1 to 1048576 (default 64)",
       .take = cli::Whole(o.containment.limits.file_mib, std::uint64_t{1}, std::uint64_t{1} << 20),
       .needs = {{"robot", "class"}}},
      {.name = "robot-open-files",
       .value = "N",
       .help = "the files each of the robot's processes may have open, 8 to 65536 (default 256)",
       .take = cli::Whole(o.containment.limits.open_files, std::uint64_t{8}, std::uint64_t{65536}),
       .needs = {{"robot", "class"}}},
      {.name = "sandbox",
       .help = "run the robot in a sandbox (bubblewrap): the system and its own folder "
               "read-only, a private temporary folder, no network, no other process",
       .take = cli::Set(o.containment.sandbox),
       .needs = {{"robot", "class"}}},
      {.name = "summary",
       .help = "after the last line, a short table of the runs on standard error, with several "
               "robots their league; then the set, the robots and this command line",
       .take = cli::Set(o.summary)},
      {.name = "csv",
       .value = "FILE",
       .help = "also write a CSV record per maze and robot to FILE, for a spreadsheet",
       .take = cli::Text(o.csv)},
      {.name = "check",
       .help = "load each file and run nothing: one line per file, \"fine\" or each line that "
               "does not convert with the reader's message",
       .take = cli::Set(o.check),
       .excludes = {"generate"}},
      {.name = "new-robot",
       .value = "LANGUAGE",
       .help = "print a robot program to start from, in python, c or cpp, and exit "
               "(kestrune-sim --new-robot python > robot.py)",
       .take = cli::OneOf(o.new_robot, runner::RobotTemplates()),
       .ends = true},
      {.name = "help",
       .letter = 'h',
       .help = "show this help and exit",
       .take = cli::Set(o.help),
       .ends = true},
      {.name = "version",
       .help = "show the version and exit",
       .take = cli::Set(o.version),
       .ends = true},
      {.help = "With --generate it runs nothing and writes N random mazes (1 to 1000000)\n"
               "as DIR/maze-0001.maze, DIR/maze-0002.maze and on, and DIR/maze-set.txt,\n"
               "which records how they were made, then prints \"seed S\": the same S with\n"
               "the same options makes the same files again.\n"},
      {.name = "generate",
       .value = "N",
       .help = "how many mazes to write",
       .take = cli::Whole(o.generate.count, 1u, runner::MAX_GENERATED_MAZES)},
      {.name = "out",
       .letter = 'o',
       .value = "DIR",
       .help = "the folder for the mazes, made if missing",
       .take = cli::Text(o.generate.out_dir),
       .needs = {{"generate"}}},
      {.name = "kind",
       .value = "KIND",
       .help = "corridors (default): passages one cell wide, every free cell reachable; "
               "scatter: obstacles at random, always with a way from the start to the goal",
       .take = cli::OneOf(o.generate.kind, {{"corridors", core::MazeKind::Corridors},
                                            {"scatter", core::MazeKind::Scatter}}),
       .needs = {{"generate"}}},
      {.name = "density",
       .value = "P",
       .help = "share of obstacle cells for scatter, 0 to 0.6 (default 0.25)",
       .take = cli::Decimal(o.generate.density, 0.0, core::MAX_SCATTER_DENSITY),
       .needs = {{"generate"}}},
      {.name = "seed",
       .value = "S",
       .help = "the set's seed, 0 to 4294967295 (default: random)",
       .take = cli::Whole(o.seed, 0u, UINT32_MAX),
       .needs = {{"generate"}}},
      {.name = "first",
       .value = "I",
       .help = "write only mazes I to I+N-1 of the set of TOTAL, the same files as the whole "
               "set holds; needs --of and --seed",
       .take = cli::Whole(o.generate.first, 1u, runner::MAX_GENERATED_MAZES),
       .needs = {{"generate"}, {"of"}, {"seed"}}},
      {.name = "of",
       .value = "TOTAL",
       .help = "the number of mazes in the whole set, for --first",
       .take = cli::Whole(o.generate.total, 1u, runner::MAX_GENERATED_MAZES),
       .needs = {{"generate"}, {"first"}}},
      {.name = "prefix",
       .value = "TEXT",
       .help = "the names' text before the number (default maze-)",
       .take = [&o](const std::string& value) -> std::optional<std::string> {
         if (value.find('/') != std::string::npos) return "takes a name without a slash";
         o.generate.prefix = value;
         return std::nullopt;
       },
       .needs = {{"generate"}}},
      {.name = "force",
       .help = "replace files of an earlier set",
       .take = cli::Set(o.generate.force),
       .needs = {{"generate"}}},
      {.help = "Exit status: 0 when every maze was completed (or the set was written, or\n"
               "every file checked fine), 2 when a run reached the tick limit, 3 when the\n"
               "robot program failed on a maze or cannot be started, 1 when a file could\n"
               "not be read or written, had a bad line under --check, a folder could not\n"
               "be made, the output could not be written or an argument is wrong; of\n"
               "several, 1 before 3 and 3 before 2.\n"},
  };
}

// --generate: writes the set and prints its seed.
runner::ExitStatus Generate(Options& o, const cli::Parsed& parsed) {
  const auto given = [&](std::string_view name) {
    return std::find(parsed.given.begin(), parsed.given.end(), name) != parsed.given.end();
  };
  if (!parsed.operands.empty()) return UsageError("--generate runs no maze files");
  if (o.generate.out_dir.empty()) return UsageError("--generate needs --out DIR");
  if (given("density") && o.generate.kind != core::MazeKind::Scatter) {
    return UsageError("--density is for --kind scatter");
  }
  if (given("of") && o.generate.first - 1 + o.generate.count > o.generate.total) {
    return UsageError("--first " + std::to_string(o.generate.first) + " and --generate " +
                      std::to_string(o.generate.count) + " go past --of " +
                      std::to_string(o.generate.total));
  }
  if (given("seed")) o.generate.seed = o.seed;
  o.generate.command_line = o.command_line;
  return Finish(runner::GenerateMazes(o.generate, std::cout, std::cerr));
}

// The robots of --robot, --class and --built-in, named, and the process set
// up for the programs among them; an exit status when they cannot run.
std::optional<runner::ExitStatus> TakeRobots(Options& o) {
  using Kind = Options::RobotGiven::Kind;
  robot::TimeLimits limits;
  if (o.robot_timeout_ms != 0) limits.move = std::chrono::milliseconds(o.robot_timeout_ms);
  std::vector<robot::NameEntry> entries;
  std::vector<std::vector<std::string>> greeted;  // the words of each --robot
  for (const Options::RobotGiven& given : o.robots) {
    if (given.kind == Kind::BuiltIn) {
      // One robot of one name: a second would be a row of the same runs.
      if (std::any_of(entries.begin(), entries.end(), [](const robot::NameEntry& entry) {
            return entry.kind == robot::NameEntry::Kind::BuiltIn;
          })) {
        return UsageError("--built-in is given twice");
      }
      entries.push_back({.kind = robot::NameEntry::Kind::BuiltIn});
    } else if (given.kind == Kind::Program) {
      entries.push_back({.kind = robot::NameEntry::Kind::Program,
                         .command = given.text,
                         .words = robot::SplitCommand(given.text).words});
      greeted.push_back(entries.back().words);
    } else {
      const runner::ClassList list = runner::ReadClassList(given.text);
      if (!list.error.empty()) return UsageError(list.error);
      for (const runner::ClassRobot& listed : list.robots) {
        entries.push_back({.kind = robot::NameEntry::Kind::Listed,
                           .name = listed.name,
                           .origin = given.text + ":" + std::to_string(listed.line),
                           .command = listed.command,
                           .words = listed.words});
      }
    }
  }
  // A sandbox that cannot be had stops the batch before any robot starts.
  if (o.containment.sandbox) {
    try {
      robot::FindBubblewrap();
    } catch (const robot::SandboxError& e) {
      std::cerr << PROGRAM << ": " << e.what() << "\n";
      return runner::EXIT_FAILED;
    }
  }
  robot::ProcessTree::KeepOrphans();
  // Ctrl-C, SIGTERM and SIGHUP end every robot before the runner, the
  // greeted ones too.
  robot::InstallRobotEndingHandlers();
  const std::vector<runner::Greeting> greetings = runner::GreetAll(greeted, limits, o.containment);
  std::size_t next = 0;
  for (robot::NameEntry& entry : entries) {
    if (entry.kind == robot::NameEntry::Kind::Program) entry.name = greetings[next++].name;
  }
  const robot::Names names = robot::NameRobots(entries);
  if (!names.error.empty()) return UsageError(names.error);
  for (const std::string& message : names.messages) std::cerr << PROGRAM << ": " << message << "\n";

  next = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    runner::BatchRobot robot{.name = names.names[i], .command = entries[i].command, .program = {}};
    if (entries[i].kind != robot::NameEntry::Kind::BuiltIn) {
      robot.program = runner::RobotProgram{entries[i].words, limits, o.containment};
    }
    if (entries[i].kind == robot::NameEntry::Kind::Program) {
      const std::string& error = greetings[next++].start_error;
      // A robot alone that cannot be started fails every maze: said before
      // the run. Among others it is a row of faults while they run.
      if (!error.empty() && entries.size() == 1) {
        std::cerr << PROGRAM << ": " << error << "\n";
        return runner::EXIT_ROBOT_FAILED;
      }
      if (!error.empty()) std::cerr << PROGRAM << ": " << robot.name << ": " << error << "\n";
    }
    o.batch.robots.push_back(std::move(robot));
  }
  // Each job's robot holds a few descriptors: no more jobs than fit.
  const std::size_t fit = robot::RaiseDescriptorLimit();
  o.batch.jobs = static_cast<unsigned>(std::clamp<std::size_t>(fit, 1, o.batch.jobs));
  return std::nullopt;
}

// The pictures (or transcripts) the page is told of, a run at a time, from
// their `names` by maze: with several robots, each in its robot's folder.
std::vector<std::string> PagePictures(const runner::BatchOptions& batch,
                                      const std::vector<std::string>& names) {
  if (batch.robots.size() < 2) return names;
  const std::vector<std::string> folders = runner::RobotFolders(batch.robots);
  std::vector<std::string> pictures;
  for (const std::string& name : names) {
    for (const std::string& folder : folders) pictures.push_back(folder + "/" + name);
  }
  return pictures;
}

// Makes each robot's folder in `dir` when there are several.
bool MakeRobotFolders(const runner::BatchOptions& batch, const std::string& dir) {
  if (!runner::MakeFolder(dir, std::cerr)) return false;
  if (batch.robots.size() < 2) return true;
  for (const std::string& folder : runner::RobotFolders(batch.robots)) {
    if (!runner::MakeFolder((std::filesystem::path(dir) / folder).string(), std::cerr))
      return false;
  }
  return true;
}

// Whether a file beside the JSON lines was written; says why when it was
// not, after the lines printed so far.
bool Written(const files::SaveResult& result, const char* what) {
  if (result.ok) return true;
  std::cout.flush();
  std::cerr << PROGRAM << ": cannot write " << what << " " << result.error << "\n";
  return false;
}

// The run of the mazes, with the outputs asked for beside the JSON lines.
runner::ExitStatus RunMazes(Options& o, const cli::Parsed& parsed) {
  runner::BatchOptions& batch = o.batch;
  if (!o.robots.empty()) {
    if (const std::optional<runner::ExitStatus> failed = TakeRobots(o)) return *failed;
  }
  batch.mazes = parsed.operands;
  if (!batch.weights_dir.empty() && !MakeRobotFolders(batch, batch.weights_dir)) {
    return runner::EXIT_FAILED;
  }
  if (!o.report.empty()) {
    const std::string folder = std::filesystem::path(o.report).parent_path().string();
    if (!folder.empty() && !runner::MakeFolder(folder, std::cerr)) return runner::EXIT_FAILED;
    if (batch.pictures_dir.empty()) batch.pictures_dir = runner::PicturesFolderBeside(o.report);
  }
  if (!batch.pictures_dir.empty() && !MakeRobotFolders(batch, batch.pictures_dir)) {
    return runner::EXIT_FAILED;
  }
  if (!batch.transcripts_dir.empty() && !MakeRobotFolders(batch, batch.transcripts_dir)) {
    return runner::EXIT_FAILED;
  }
  // Made before any maze runs, so that a page that cannot be written stops
  // the batch before it begins.
  runner::ReportPage page;
  if (!o.report.empty()) {
    const runner::ReportRun run{
        .robots = batch.robots,
        .max_ticks = batch.max_ticks,
        .set = {},
        .command_line = o.command_line,
        .seed = {},
        .transcripts_folder = batch.transcripts_dir,
        .transcripts = batch.transcripts_dir.empty()
                           ? std::vector<std::string>()
                           : PagePictures(batch, runner::TranscriptNames(batch.mazes))};
    if (!Written(page.Begin(o.report, batch.pictures_dir,
                            PagePictures(batch, runner::PictureNames(batch.mazes)), run),
                 "the report")) {
      return runner::EXIT_FAILED;
    }
    batch.sinks.push_back(&page);
  }
  // On a terminal both, the JSON lines would write over the progress line.
  batch.progress = Terminal(STDERR_FILENO) && !Terminal(STDOUT_FILENO);
  runner::CsvFile csv;
  if (!o.csv.empty()) {
    if (!Written(csv.Begin(o.csv), "the CSV file")) return runner::EXIT_FAILED;
    batch.sinks.push_back(&csv);
  }
  runner::Summary table(batch.robots, batch.max_ticks, o.command_line);
  if (o.summary) batch.sinks.push_back(&table);
  runner::ExitStatus status = runner::RunBatch(batch, std::cout, std::cerr);
  if (!o.csv.empty() && !Written(csv.Finish(), "the CSV file")) {
    status = runner::Worse(status, runner::EXIT_FAILED);
  }
  if (!o.report.empty() && !Written(page.Finish(), "the report")) {
    status = runner::Worse(status, runner::EXIT_FAILED);
  }
  if (o.summary) {
    std::cout.flush();
    table.Write(std::cerr);
  }
  return Finish(status);
}

}  // namespace

int main(int argc, char** argv) {
  // Lines go out in blocks rather than each with a call of its own, unless
  // someone watches them come. The buffer is given: without one the C
  // library picks the file's block size, a few KiB, whatever size is asked.
  static char output_block[1 << 16];
  if (!Terminal(STDOUT_FILENO)) std::setvbuf(stdout, output_block, _IOFBF, sizeof output_block);

  Options o;
  o.batch.jobs = runner::AvailableCores();
  const std::vector<cli::Option> options = OptionTable(o);
  const cli::Parsed parsed = cli::Parse(options, argc, argv);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const bool generating =
      std::find(parsed.given.begin(), parsed.given.end(), "generate") != parsed.given.end();
  // Quoted only for what writes it down: with thousands of mazes named the
  // quoting takes a while, before any maze can start.
  if (generating || o.summary || !o.report.empty()) {
    o.command_line = runner::ShellLine(std::vector<std::string>(argv, argv + argc));
  }
  if (o.help) {
    std::cout << cli::Help(options);
    return Finish(runner::EXIT_COMPLETED);
  }
  if (o.version) {
    std::cout << PROGRAM << " " << kestrune::VERSION << "\n";
    return Finish(runner::EXIT_COMPLETED);
  }
  if (!o.new_robot.empty()) {
    std::cout << o.new_robot;
    return Finish(runner::EXIT_COMPLETED);
  }
  if (generating) return Generate(o, parsed);
  if (parsed.operands.empty()) return UsageError("no maze file given");
  if (o.check) return Finish(runner::CheckMazes(parsed.operands, std::cout, std::cerr));
  return RunMazes(o, parsed);
}
