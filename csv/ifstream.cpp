// csv::ifstream: reads a delimiter-separated text file line by line and
// field by field, with quoting, escapes and the UTF-8 byte-order mark.
#include "csv/ifstream.h"

#include <array>

#include "csv/replace_all.h"

namespace csv {

namespace {

constexpr std::array<char, 3> kByteOrderMark{'\xEF', '\xBB', '\xBF'};

}  // namespace

ifstream::ifstream(const char* name) { open(name); }

void ifstream::open(const char* name) {
  line_buffer.clear();
  read_pos = 0;
  delimiter = ",";
  delimiter_escape = "##";
  strip_enabled = false;
  quote_char = '"';
  quote_text = "\"";
  stop_at_blank_line = true;
  bom_found = false;
  first_line_seen = false;
  file_name = name;
  line_count = 0;
  field_count = 0;
  return_blank_lines = false;

  if (file_stream.is_open()) {
    file_stream.close();
  }
  // Binary, so that the line ends reach next_line() as they are on disk and
  // CR LF is folded there, the same on every platform.
  file_stream.open(name, std::ios::in | std::ios::binary);
  if (!file_stream.is_open()) {
    return;
  }
  std::array<char, 3> head{};
  file_stream.read(head.data(), static_cast<std::streamsize>(head.size()));
  bom_found = file_stream.gcount() == static_cast<std::streamsize>(head.size()) &&
              head == kByteOrderMark;
  // A file shorter than the mark sets end and fail; the text starts over.
  file_stream.clear();
  file_stream.seekg(0);
}

void ifstream::use_delimiter(char new_delimiter, const std::string& new_escape) {
  delimiter = std::string(1, new_delimiter);
  delimiter_escape = new_escape;
}

void ifstream::strip_quotes(bool enabled, char quote, const std::string& new_escaped_quote) {
  strip_enabled = enabled;
  quote_char = quote;
  quote_text = std::string(1, quote);
  escaped_quote = new_escaped_quote;
}

bool ifstream::next_line() {
  for (;;) {
    line_buffer.clear();
    if (file_stream.eof()) {
      return false;
    }
    std::getline(file_stream, line_buffer);
    const bool ended_by_line_feed = !file_stream.eof() && !file_stream.fail();
    if (ended_by_line_feed && !line_buffer.empty() && line_buffer.back() == '\r') {
      line_buffer.pop_back();
    }
    read_pos = 0;
    if (!first_line_seen) {
      first_line_seen = true;
      if (bom_found) {
        line_buffer.erase(0, kByteOrderMark.size());
      }
    }
    if (!line_buffer.empty()) {
      break;
    }
    // A blank line, an unreadable stream or the end right after a line end.
    if (stop_at_blank_line || !file_stream.good()) {
      return false;
    }
    if (return_blank_lines) {
      break;
    }
  }
  ++line_count;
  field_count = 0;
  return true;
}

const std::string& ifstream::next_field() {
  field_text.clear();
  bool in_quotes = false;
  const char delimiter_char = delimiter[0];
  while (read_pos < line_buffer.size()) {
    const char c = line_buffer[read_pos];
    if (in_quotes && c == quote_char && read_pos + 1 < line_buffer.size() &&
        line_buffer[read_pos + 1] == quote_char) {
      field_text += quote_char;
      read_pos += 2;
      continue;
    }
    if (in_quotes && c == quote_char) {
      in_quotes = false;
    } else if (!in_quotes && c == quote_char &&
               (read_pos == 0 || line_buffer[read_pos - 1] == delimiter_char)) {
      in_quotes = true;
    }
    ++read_pos;
    // Line breaks end a field even inside quotes.
    if ((c == delimiter_char && !in_quotes) || c == '\r' || c == '\n') {
      ++field_count;
      field_text = decode_field(field_text);
      return field_text;
    }
    field_text += c;
  }
  // read_pos stays where it is, past the emptied line, so every further
  // field of this line is empty.
  line_buffer.clear();
  ++field_count;
  field_text = decode_field(field_text);
  return field_text;
}

std::string ifstream::decode_field(std::string raw) const {
  if (!delimiter_escape.empty()) {
    replace_all(raw, delimiter_escape, delimiter);
  }
  if (strip_enabled && !raw.empty() && raw.front() == quote_char && raw.back() == quote_char) {
    // A lone quote character is both ends at once and leaves nothing.
    raw.erase(0, 1);
    if (!raw.empty()) {
      raw.pop_back();
    }
  }
  if (!escaped_quote.empty() && raw.find(escaped_quote) != std::string::npos) {
    replace_all(raw, escaped_quote, quote_text);
  }
  return raw;
}

std::string ifstream::conversion_error_message(const std::string& token,
                                               const std::string& function_signature) const {
  return "csv::ifstream Conversion error at line no.:" + std::to_string(line_count) +
         ", filename:" + file_name + ", token position:" + std::to_string(field_count) +
         ", token:" + token + ", function:" + function_signature;
}

}  // namespace csv
