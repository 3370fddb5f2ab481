// The application's profile calls on an INI file in the user's
// configuration folder: where the file lies, what reads back, and the
// default for whatever cannot be read.
#include "platform/winapp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/settings.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// SetRegistryKey is the framework's protected call; the program makes it
// from InitInstance.
class CProfileApp : public CWinApp {
 public:
  using CWinApp::SetRegistryKey;
};

// Points the profile calls at a temporary folder, so that no test touches the user's own settings
// or sees another test's file. The order of the members matters: folder_ is built from config_'s
// path, and it is destroyed before config_.
class ProfileTest : public ::testing::Test {
 protected:
  TempDir config_;
  platform::seams::ScopedConfigFolder folder_{config_.path().string()};
};

TEST_F(ProfileTest, TheFileIsNamedByTheRegistryKeyAndTheApplicationsName) {
  CProfileApp app;
  EXPECT_EQ(app.m_pszProfileName, nullptr) << "no name before SetRegistryKey";
  app.SetRegistryKey("Some Key");
  // This program registers no version block: the program's own name.
  ASSERT_NE(app.m_pszProfileName, nullptr);
  EXPECT_STREQ(app.m_pszProfileName, "profile_test");
  // The registry key becomes a folder and the profile name a file with the suffix ".conf" inside
  // it.
  EXPECT_EQ(platform::seams::ProfileFile(app), config_ / "Some Key/profile_test.conf");
}

TEST_F(ProfileTest, WrittenNumbersReadBackAndEverythingElseGivesTheDefault) {
  CProfileApp app;
  app.SetRegistryKey("Key");
  EXPECT_EQ(app.GetProfileInt("Section", "Missing", 7), 7u) << "no file yet";
  EXPECT_FALSE(std::filesystem::exists(config_ / "Key")) << "reading makes no file";

  EXPECT_EQ(app.WriteProfileInt("Section", "Answer", 42), TRUE);
  EXPECT_EQ(app.WriteProfileInt("Section", "Below", -3), TRUE);
  // The same entry name in another section; it must not overwrite the 42 above.
  EXPECT_EQ(app.WriteProfileInt("Other", "Answer", 1), TRUE);
  EXPECT_EQ(app.GetProfileInt("Section", "Answer", 0), 42u);
  // GetProfileInt returns an unsigned number, so -3 arrives as 4294967293 and the cast turns it
  // back.
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Section", "Below", 0)), -3);
  EXPECT_EQ(app.GetProfileInt("Other", "Answer", 0), 1u) << "sections are apart";
  EXPECT_EQ(app.GetProfileInt("Section", "Missing", 7), 7u);
  const std::string text = ReadBytes(config_ / "Key/profile_test.conf");
  EXPECT_NE(text.find("[Section]"), std::string::npos) << text;
  EXPECT_NE(text.find("Answer=42"), std::string::npos) << text;

  // Replaces the file behind the application's back. The reads that follow must take their values
  // from the file, not from the earlier writes: 42 is gone and the default 9 comes back.
  WriteBytes(config_ / "Key/profile_test.conf", "[Section]\nAnswer=forty-two\nBelow= 5 \n");
  EXPECT_EQ(app.GetProfileInt("Section", "Answer", 9), 9u) << "no whole number";
  EXPECT_EQ(app.GetProfileInt("Section", "Below", 9), 5u) << "blanks around a number are fine";
}

TEST_F(ProfileTest, WrittenTextsReadBackWhateverTheyHoldAndANullTextRemovesTheEntry) {
  CProfileApp app;
  app.SetRegistryKey("Key");
  EXPECT_EQ(app.GetProfileString("Settings", "Robot", "none"), "none") << "no file yet";
  // Unquoted, blanks at the ends could be trimmed, a semicolon could start a comment and commas
  // could split the text into a list. The last text is cut in two because "\xa9" followed directly
  // by "e" would be read as one longer hex escape.
  const char* const texts[] = {
      "python3 robot.py",
      "robot --names 'a, b' \"quoted\" back\\slash = ; # [x]",  // what INI files hold dear
      "  blanks at both ends  ",
      "une fus\xc3\xa9"
      "e",
  };
  for (const char* text : texts) {
    EXPECT_EQ(app.WriteProfileString("Settings", "Robot", text), TRUE);
    EXPECT_EQ(app.GetProfileString("Settings", "Robot"), text);
  }
  // Written by hand, commas unquoted: the text as it stands.
  WriteBytes(config_ / "Key/profile_test.conf", "[Settings]\nRobot=a,b, c\n");
  // The blank after the second comma is not kept: "a,b, c" reads back as "a,b,c".
  EXPECT_EQ(app.GetProfileString("Settings", "Robot"), "a,b,c");
  EXPECT_EQ(app.WriteProfileString("Settings", "Robot", nullptr), TRUE);
  // The default shows that the entry is gone; an entry left empty would give "".
  EXPECT_EQ(app.GetProfileString("Settings", "Robot", "gone"), "gone");
}

TEST_F(ProfileTest, AFailedWriteSaysSo) {
  CProfileApp app;
  app.SetRegistryKey("Key");
  // A plain file now stands where the key's folder would have to be, so the settings file cannot
  // be made. This fails whatever the user's rights are, which a write-protected folder would not
  // do for root.
  WriteBytes(config_ / "Key", "a file, not a folder");
  EXPECT_EQ(app.WriteProfileInt("Section", "Answer", 42), FALSE);
  EXPECT_EQ(app.GetProfileInt("Section", "Answer", 5), 5u);
  EXPECT_EQ(app.WriteProfileString("Section", "Text", "x"), FALSE);
}

}  // namespace
