// The report of a class in a browser: a league of 30 robots over 1,000 mazes
// (the page with the league and the matrix, and one robot's page) opened
// and laid out by headless Chromium, beside an empty page opened the same way.
#include <benchmark/benchmark.h>

#include <unistd.h>  // geteuid

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/report.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ROBOTS = 30;
constexpr std::size_t MAZES = 1000;
constexpr int ROUNDS = 5;

// The pages, made once: every fifth robot fails a maze now and then, by
// each kind of fault in turn or the tick limit, so that the matrix has its
// colours and the filter its rows.
struct Pages {
  fs::path folder;
  std::string error;
  Pages() {
    folder = fs::temp_directory_path() / ("kestrune-report-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "pictures");
    runner::ReportRun run;
    for (std::size_t r = 0; r < ROBOTS; ++r) {
      run.robots.push_back({"student-" + std::to_string(r + 1), "python3 robot.py", {}});
    }
    const std::vector<std::string> folders = runner::RobotFolders(run.robots);
    runner::ReportPage page;
    files::SaveResult done =
        page.Begin((folder / "class.html").string(), (folder / "pictures").string(), {}, run);
    for (std::size_t m = 0; m < MAZES && done.ok; ++m) {
      const std::string name = "maze-" + std::to_string(m + 1);
      for (std::size_t r = 0; r < ROBOTS; ++r) {
        runner::RunRecord record;
        record.file = "set/" + name + ".maze";
        record.opened = true;
        record.shortest = static_cast<std::uint32_t>(30 + m % 40);
        record.ticks = 200 + 7 * r + m % 50;
        record.pass1_ticks = 120 + 5 * r + m % 30;
        const std::size_t kind = (m + r) % 7;
        if (r % 5 == 4 && m % 9 == 0) {
          record.pass2_ticks.reset();
          if (kind == 6) {
            record.outcome = runner::Outcome::TickLimit;
          } else {
            record.outcome = runner::Outcome::RobotFault;
            record.program = true;
            record.fault = core::Fault{runner::FAULT_COLUMNS[kind].kind, "the robot failed", {}};
            record.robot_log = "Traceback (most recent call last):\n  a line of the robot\n";
          }
        } else {
          record.outcome = runner::Outcome::Completed;
          record.pass2_ticks = *record.shortest + r + m % 11;
        }
        page.Add(record, folders[r] + "/" + name + ".svg");
      }
    }
    if (done.ok) done = page.Finish();
    if (!done.ok) error = done.error;
    // An empty page, the floor of what a start of the browser takes.
    if (FILE* empty = std::fopen((folder / "empty.html").c_str(), "w")) {
      std::fputs(
          "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\" />"
          "<title>empty</title></head><body><p>empty</p></body></html>\n",
          empty);
      std::fclose(empty);
    }
  }
  ~Pages() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Pages& MadePages() {
  static Pages pages;
  return pages;
}

// The seconds headless Chromium takes to open `page`, lay it out and take
// a picture of it; negative when it failed.
double OpenInChromium(const fs::path& folder, const fs::path& page) {
  const fs::path profile = folder / "profile";
  fs::remove_all(profile);
  std::string command =
      "chromium --headless --disable-gpu --no-first-run --disable-background-networking "
      "--disable-component-update --disable-sync --window-size=1400,1000 --user-data-dir='" +
      profile.string() + "' --screenshot='" + (folder / "shot.png").string() + "'";
  if (::geteuid() == 0) command += " --no-sandbox";  // Chromium refuses its sandbox to root
  command += " 'file://" + page.string() + "' >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return status == 0 ? took.count() : -1.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One iteration: ROUNDS openings of the page and of the empty page, in
// turn; `page_s` and `floor_s` are their medians, `over_floor_s` the page's
// own share.
void BM_ReportPageInChromium(benchmark::State& state, const char* which) {
  Pages& pages = MadePages();
  if (!pages.error.empty()) {
    state.SkipWithError(("the page could not be made: " + pages.error).c_str());
    return;
  }
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    state.SkipWithError("chromium is not installed (Debian's package chromium)");
    return;
  }
  const fs::path page = pages.folder / which;
  std::vector<double> page_s;
  std::vector<double> floor_s;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; ++round) {
      page_s.push_back(OpenInChromium(pages.folder, page));
      floor_s.push_back(OpenInChromium(pages.folder, pages.folder / "empty.html"));
      if (page_s.back() < 0 || floor_s.back() < 0) {
        state.SkipWithError("chromium failed");
        return;
      }
    }
  }
  state.counters["page_s"] = Median(page_s);
  state.counters["floor_s"] = Median(floor_s);
  state.counters["over_floor_s"] = Median(page_s) - Median(floor_s);
  state.counters["page_MB"] = static_cast<double>(fs::file_size(page)) / 1e6;
}

BENCHMARK_CAPTURE(BM_ReportPageInChromium, league_30x1000, "class.html")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ReportPageInChromium, robot_page_1000, "class-robots/student-1.html")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
