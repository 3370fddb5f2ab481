// How a seam reports that the test it serves has failed: a box that nobody
// answered, an answer that no box took, a script that left its dialog open.
// The GUI tests' main() hands the reports to the test framework; by default
// they go to standard error and the program aborts. Holds no Qt.
#pragma once

#include <functional>
#include <string>

namespace platform::seams {

using FailureHandler = std::function<void(const std::string& message)>;

// Replaces the handler; a null one brings back the default.
void SetFailureHandler(FailureHandler handler);

// Hands `message` to the handler; the seam goes on afterwards (closing the
// box, ending the dialog) so that nothing hangs.
void ReportFailure(const std::string& message);

}  // namespace platform::seams
