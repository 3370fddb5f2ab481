// One start-up in a fresh process, for the start-up benchmark: shows the main
// dialog, or a bare Qt dialog as the yardstick, and prints one line when its
// first paint has finished: the monotonic clock then, the peak resident
// memory so far and the dialog's client size.
//
//   kestrune-startup-probe kestrune
//   kestrune-startup-probe bare WIDTH HEIGHT BUTTONS
#include <stdlib.h>  // setenv

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "app/kestrune_dlg.h"
#include "platform/testing/inspect.h"
#include "platform/testing/probe.h"

namespace {

constexpr std::chrono::seconds kDeadline{30};

// A "VmHWM:   1234 kB" line of the process's status, in kB; -1 when missing.
long StatusKilobytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

struct FirstPaint {
  long long clock_ns = 0;
  long peak_kb = -1;
  int width = 0;
  int height = 0;
};

int Usage() {
  std::fputs("usage: kestrune-startup-probe kestrune | bare WIDTH HEIGHT BUTTONS\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  const bool bare = mode == "bare";
  if (!bare && mode != "kestrune") return Usage();
  if (bare && argc != 5) return Usage();

  platform::seams::ScopedApplication app(argc, argv);
  FirstPaint paint;
  const auto take = [&paint] {
    paint.clock_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    paint.peak_kb = StatusKilobytes("VmHWM");
  };

  bool painted = false;
  if (bare) {
    paint.width = std::atoi(argv[2]);
    paint.height = std::atoi(argv[3]);
    painted = platform::seams::ShowBareDialogUntilFirstPaint(paint.width, paint.height,
                                                             std::atoi(argv[4]), take, kDeadline);
  } else {
    CKestruneDlg dlg;
    painted = platform::seams::DoModalUntilFirstPaint(
        dlg,
        [&] {
          take();
          const platform::seams::WindowInfo window = platform::seams::Window(dlg);
          paint.width = window.client_width;
          paint.height = window.client_height;
        },
        kDeadline);
  }
  if (!painted) {
    std::fprintf(stderr, "kestrune-startup-probe: the %s dialog was never painted\n", mode.c_str());
    return 1;
  }
  std::printf("painted_ns=%lld peak_kb=%ld width=%d height=%d\n", paint.clock_ns, paint.peak_kb,
              paint.width, paint.height);
  return 0;
}
