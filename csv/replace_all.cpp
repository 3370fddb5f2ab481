// The text replacement shared by the reader and the writer.
#include "csv/replace_all.h"

namespace csv {

std::string& replace_all(std::string& text, const std::string& search,
                         const std::string& replacement) {
  if (search.empty()) {
    return text;
  }
  std::string::size_type pos = 0;
  while ((pos = text.find(search, pos)) != std::string::npos) {
    text.replace(pos, search.size(), replacement);
    pos += replacement.size();
  }
  return text;
}

}  // namespace csv
