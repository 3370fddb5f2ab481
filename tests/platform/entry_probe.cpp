// A program on the layer's entry point, for the tests of what it does with
// the command line and without a window system. It prints the arguments
// left to the program, one a line, and ends with status 0; an argument
// "throw" makes its start-up throw instead.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/extensions.h"
#include "platform/winapp.h"

namespace {

class CEntryProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    for (const std::string& argument : platform::ProcessArguments()) {
      if (argument == "throw") throw std::runtime_error("The probe could not start.");
      std::printf("%s\n", argument.c_str());
    }
    return FALSE;
  }
};

CEntryProbeApp theApp;

}  // namespace
