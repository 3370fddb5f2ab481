// The platform layer's own calls: what this program needs beyond the calls
// of the framework the layer stands in for, as free functions of namespace
// platform. Everything else in platform/ has the framework's names and
// values. Holds no Qt.
#pragma once

#include <exception>
#include <string>
#include <vector>

class CWnd;

namespace platform {

// ---------------------------------------------------------------------------
// The program's start and end.

// The program's arguments after its name, as the layer's main() leaves them:
// without Qt's own options (-platform, -style and the like), taken as Qt
// takes them but before any window system is started. Read by
// CWinApp::ParseCommandLine.
std::vector<std::string>& ProcessArguments();

// What() of a std::exception; a general sentence for anything else.
std::string ExceptionText(std::exception_ptr error);

// Ends the program on an error it cannot go on from: `text` in an error box
// (when there is a window system) and on standard error, then exit status 1
// at once; no message reaches a handler meanwhile.
[[noreturn]] void EndWithError(const std::string& text);

// ---------------------------------------------------------------------------
// Windows.

// The files a drop target (CWnd::DragAcceptFiles) takes: those whose names
// match one of `patterns` ("*.maze", separated by semicolons, matched
// without regard to case). A drag that carries any other file, or no file,
// is refused while it is over the window, and the pointer shows it. Null or
// empty: any file.
void SetDropPatterns(CWnd& window, const char* patterns);

// What assistive technology reads for the window after its name: the
// description of a control that shows what it cannot say in its name. It is
// told when the description changes.
void SetAccessibleDescription(CWnd& window, const char* text);

}  // namespace platform
