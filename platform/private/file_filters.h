// The framework's file-dialog filters in Qt's form. Private to the platform
// layer.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The Qt name filters for a framework filter: display texts kept, "*.*"
// mapped to "*" ("All files (*.*)|*.*|" becomes "All files (*)").
std::vector<std::string> NameFiltersOf(const char* framework_filter);

}  // namespace platform
