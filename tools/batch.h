// Runs a list of maze files as kestrune-sim does, on several threads, and
// prints their results in the order of the list.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/exit_status.h"
#include "tools/sim.h"

namespace sim {

inline constexpr unsigned MAX_JOBS = 1024;

struct BatchOptions {
  std::uint64_t max_ticks = DEFAULT_MAX_TICKS;
  std::string weights_dir;  // empty: no .wei files
  unsigned jobs = 1;        // threads running mazes at once
  std::vector<std::string> mazes;
  std::string pictures_dir;   // empty: no pictures
  bool pictures_map = false;  // the robot's final map in each picture
  std::string report;         // the report page; empty: none
};

// The number of processors this process may run on (its affinity mask), at
// least 1.
unsigned AvailableCores();

// Runs every maze of `options` and writes one JSON line per readable maze to
// `out`, and one message per unreadable maze or failed .wei save to `err`,
// all in the order of options.mazes whatever the number of jobs. With a
// weights folder each run's final map goes to DIR/NAME.wei; when several
// mazes share a NAME the last one's map is the one left, as one by one, and
// a batch that also reads one of the maps it saves runs one maze at a time,
// so that the map is read as one by one would read it.
// With a pictures folder each run's picture goes to DIR/NAME.svg, a NAME
// that an earlier maze has getting a number (PictureNames), which is said on
// `err` before any maze runs; with a report page each maze, read or not,
// becomes one of its rows, and the page is written at the end. A page that
// cannot be made stops the batch before it runs.
// Returns EXIT_FAILED when a file could not be read, a map or a picture not
// saved or the page not written, else EXIT_TICK_LIMIT when a run hit the
// tick limit, else EXIT_COMPLETED.
ExitStatus RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
