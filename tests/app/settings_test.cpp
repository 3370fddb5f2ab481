// The settings that stay: the map option and the speed written when they
// change and read back at the next start of the program, in a configuration
// folder of the test's own; a missing, unreadable or garbled file and values
// out of range give the defaults, silently. With the defaults the window is
// the one the program has always shown.
#include "app/kestrune_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/kestrune_dlg.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/settings.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// What one start of the program showed as it opened. If the dialog never came up, the interval
// stays 0, which matches no pace, so a test for the default cannot pass by accident.
struct Seen {
  bool show_map = false;
  // Taken from the painter and not from the check box, to catch a restored setting that ticks the
  // box but never reaches the drawing.
  bool painter_shows_map = false;
  std::string speed;
  std::uint32_t interval_ms = 0;
};

// One start of the program: the application object's InitInstance, which
// runs the main dialog modally; `script` runs in it before the window is
// closed. Returns what the dialog showed at start and the settings file.
Seen RunProgram(const std::function<void(CKestruneDlg&)>& script, std::string* file = nullptr) {
  // A new application object for each call, so nothing in memory links two starts. What the second
  // one knows, it read from the settings file.
  CKestruneApp app;
  Seen seen;
  // Has to be armed before InitInstance, which blocks in the modal dialog until the script's
  // window is closed. The captured locals are still alive then, because the callback runs inside
  // that call.
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
    seen.show_map = platform::seams::Control(dlg, IDC_SHOW_MAP).checked;
    seen.painter_shows_map = dlg.GetPainter().ShowMap();
    seen.speed = platform::seams::Control(dlg, IDC_SPEED).text;
    seen.interval_ms = dlg.GetStepInterval();
    // Runs after the values above were read, so a script's own changes never appear in the
    // returned Seen; they take another start to show.
    if (script) script(dlg);
    platform::seams::CloseWindow(dlg);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  if (file != nullptr) *file = platform::seams::ProfileFile(app);
  return seen;
}

// Tabs to the Speed list, giving up after 20 presses, then moves two entries down. The move is
// relative, so it reaches Fourfold only from Normal: 250 ms, then 125, then 62.
void ChooseFourfold(CKestruneDlg& dlg) {
  for (int i = 0; i < 20 && !platform::seams::Control(dlg, IDC_SPEED).has_focus; ++i)
    platform::seams::PressKey(dlg, platform::seams::Key::Tab);
  for (int i = 0; i < 2; ++i) platform::seams::PressKey(dlg, platform::seams::Key::Down);
}

class SettingsTest : public ::testing::Test {
 protected:
  // Declared before folder_, which is initialised from its path. Members are destroyed in reverse,
  // so the redirection ends before the folder's own object goes.
  TempDir config_;
  platform::seams::ScopedConfigFolder folder_{config_.path().string()};
};

TEST_F(SettingsTest, TheChoicesAreWrittenWhenTheyChangeAndReadAtTheNextStart) {
  std::string file;
  bool written_at_once = false;
  const Seen first = RunProgram(
      [&](CKestruneDlg& dlg) {
        platform::seams::ClickControl(dlg, IDC_SHOW_MAP);
        ChooseFourfold(dlg);
        // Checked while the window is still open; after RunProgram returns, a file written at
        // closing would look the same.
        written_at_once =
            fs::exists(config_ / "Local AppWizard-Generated Applications/Kestrune.conf");
      },
      &file);
  EXPECT_FALSE(first.show_map);
  EXPECT_EQ(first.speed, "Normal (1x)");
  EXPECT_TRUE(written_at_once) << "written when the choice changes, not only at close";
  EXPECT_EQ(file, config_ / "Local AppWizard-Generated Applications/Kestrune.conf")
      << "under the registry key, in the configuration folder";
  const std::string text = ReadBytes(file);
  EXPECT_NE(text.find("[Settings]"), std::string::npos) << text;
  EXPECT_NE(text.find("ShowMap=1"), std::string::npos) << text;
  EXPECT_NE(text.find("StepIntervalMs=62"), std::string::npos) << text;

  const Seen second = RunProgram([](CKestruneDlg& dlg) {
    platform::seams::ClickControl(dlg, IDC_SHOW_MAP);  // off again
  });
  EXPECT_TRUE(second.show_map);
  EXPECT_TRUE(second.painter_shows_map);
  EXPECT_EQ(second.speed, "Fourfold (4x)");
  EXPECT_EQ(second.interval_ms, 62u);

  // The second start changed only the map option, so the speed still being Fourfold shows that
  // writing one setting keeps the other.
  const Seen third = RunProgram(nullptr);
  EXPECT_FALSE(third.show_map);
  EXPECT_EQ(third.speed, "Fourfold (4x)");
}

TEST_F(SettingsTest, WithoutASettingsFileTheDefaultsHoldAndNothingIsWrittenUnasked) {
  platform::seams::TimerRecorder timers;
  const Seen seen = RunProgram([](CKestruneDlg& dlg) {
    platform::seams::ClickControl(dlg, IDC_START);
    platform::seams::ClickControl(dlg, IDC_STOP);
  });
  EXPECT_FALSE(seen.show_map);
  EXPECT_FALSE(seen.painter_shows_map);
  EXPECT_EQ(seen.speed, "Normal (1x)");
  EXPECT_EQ(seen.interval_ms, STEP_INTERVAL_MS);
  const auto calls = timers.Take();
  // Guards the call to front() below, which is undefined on an empty list.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().elapse_ms, STEP_INTERVAL_MS) << "Start steps every 250 ms";
  EXPECT_TRUE(config_.Names().empty()) << "opening and closing the window writes nothing";
}

TEST_F(SettingsTest, AnUnusableFileOrValueGivesTheDefaultsWithoutABox) {
  const fs::path folder = config_.path() / "Local AppWizard-Generated Applications";
  const fs::path file = folder / "Kestrune.conf";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const auto write = [&](const std::string& bytes) {
    // The bytes are captured by copy because the parameter is gone when the returned function
    // runs. The paths are captured by reference and outlive the table.
    return [&, bytes] {
      fs::create_directories(folder);
      WriteBytes(file.string(), bytes);
    };
  };
  // The oversized numbers are chosen to look valid if cut to 32 bits: 4294967297 would become 1
  // and 4294967358 would become 62, turning the map on and the speed to Fourfold. Likewise -62
  // would pass if its sign were dropped. The binary case gives its length because it begins with a
  // zero byte, where a plain C string would end.
  const Case cases[] = {
      {"bytes that are no INI file", write(std::string("\x00\xff\x1b[2J\n\x89PNG\r\n", 12))},
      {"values that are no numbers", write("[Settings]\nShowMap=banana\nStepIntervalMs=fast\n")},
      {"a speed the list does not offer", write("[Settings]\nShowMap=2\nStepIntervalMs=7\n")},
      {"numbers too big for an int",
       write("[Settings]\nShowMap=4294967297\nStepIntervalMs=4294967358\n")},
      {"a negative speed", write("[Settings]\nStepIntervalMs=-62\n")},
      {"a section cut short", write("[Settings\nShowMap=1\n")},
      {"a folder where the file should be", [&] { fs::create_directories(file); }},
  };
  for (const Case& c : cases) {
    // Each case starts without the folder, so no earlier file remains; the last case could not
    // make a directory where a file still stood.
    fs::remove_all(folder);
    c.make();
    const Seen seen = RunProgram(nullptr);  // an unexpected box fails the test
    EXPECT_FALSE(seen.show_map) << c.what;
    EXPECT_EQ(seen.speed, "Normal (1x)") << c.what;
    EXPECT_EQ(seen.interval_ms, STEP_INTERVAL_MS) << c.what;
  }
}

TEST_F(SettingsTest, AChoiceMadeOverAGarbledFileIsKept) {
  const fs::path folder = config_.path() / "Local AppWizard-Generated Applications";
  fs::create_directories(folder);
  WriteBytes((folder / "Kestrune.conf").string(), "\x01\x02 = = [[\n\xff\xfe");
  RunProgram([](CKestruneDlg& dlg) { platform::seams::ClickControl(dlg, IDC_SHOW_MAP); });
  // The choice can only be seen by a second start, since the first one's Seen was filled before
  // the click.
  EXPECT_TRUE(RunProgram(nullptr).show_map);
}

TEST_F(SettingsTest, AChoiceThatCannotBeWrittenStillTakesEffect) {
  // A file where the folder of the key should be: no settings file can be made.
  WriteBytes(config_ / "Local AppWizard-Generated Applications", "not a folder");
  bool shown = false;
  std::uint32_t interval = 0;
  RunProgram([&](CKestruneDlg& dlg) {
    platform::seams::ClickControl(dlg, IDC_SHOW_MAP);
    ChooseFourfold(dlg);
    // Read from the open dialog, as neither the returned Seen nor a later start could show a
    // choice that was not saved.
    shown = dlg.GetPainter().ShowMap();
    interval = dlg.GetStepInterval();
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(interval, 62u);
  // The failed write must also leave the file that is in the way as it was, neither replaced nor
  // emptied.
  EXPECT_EQ(ReadBytes(config_ / "Local AppWizard-Generated Applications"), "not a folder");
}

}  // namespace
