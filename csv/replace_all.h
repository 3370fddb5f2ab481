// The text replacement shared by the reader and the writer.
#pragma once

#include <string>

namespace csv {

// Replaces every occurrence of `search` in `text`, left to right, by
// `replacement` and returns `text`. Inserted text is never searched again;
// an empty `search` leaves `text` unchanged.
std::string& replace_all(std::string& text, const std::string& search,
                         const std::string& replacement);

}  // namespace csv
