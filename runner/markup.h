// Text from files (names, messages) made safe to stand in SVG and HTML, and
// cut to a length a caption or a cell can show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// `text` as valid UTF-8 with only characters that XML and HTML take as
// text: each byte that is not valid UTF-8, each control character (C0, DEL,
// C1) and each noncharacter becomes U+FFFD.
std::string CleanText(std::string_view text);

// Cleaned `text` of at most `most` characters (at least 1): a longer one
// keeps its first most - 1 characters and an ellipsis after them, or, with
// `keep_end`, an ellipsis and its last most - 1 characters.
std::string ShortenText(std::string_view clean, std::size_t most, bool keep_end);

// Cleaned `text` with &, <, >, " and ' as entities, for element content
// and quoted attribute values alike.
std::string EscapeMarkup(std::string_view clean);

// EscapeMarkup(CleanText(text)).
std::string MarkupText(std::string_view text);

}  // namespace runner
