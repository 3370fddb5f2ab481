// A program on the layer's entry point, for the tests of what it does with
// the command line and without a window system. It prints the arguments
// left to the program, one a line, and ends with status 0.
#include <cstdio>
#include <string>

#include "platform/winapp.h"

namespace {

class CEntryProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    for (const std::string& argument : platform::ProcessArguments()) {
      std::printf("%s\n", argument.c_str());
    }
    return FALSE;
  }
};

CEntryProbeApp theApp;

}  // namespace
