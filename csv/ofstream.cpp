// csv::ofstream: writes delimiter-separated text, rows of escaped and
// optionally quoted fields, with Windows line ends on every platform.
#include "csv/ofstream.h"

#include <sstream>

#include "csv/replace_all.h"

namespace csv {

// Binary, so that the bytes on disk are exactly the ones put() writes.
ofstream::ofstream(const char* file_name)
    : file_stream(file_name, std::ios::out | std::ios::trunc | std::ios::binary) {}

ofstream::ofstream() : to_memory(true) {}

void ofstream::use_delimiter(char new_delimiter, const std::string& new_escape) {
  delimiter = std::string(1, new_delimiter);
  delimiter_escape = new_escape;
}

void ofstream::quote_text_fields(bool enabled, char quote, const std::string& new_escaped_quote) {
  quote_enabled = enabled;
  quote_char = quote;
  escaped_quote = new_escaped_quote;
}

ofstream& ofstream::operator<<(const std::string& text) {
  begin_field();
  write_text_field(text);
  return *this;
}

ofstream& ofstream::operator<<(char c) {
  if (c == '\n') {
    put("\n");
    at_row_start = true;
    return *this;
  }
  begin_field();
  write_text_field(std::string(1, c));
  return *this;
}

ofstream& ofstream::operator<<(int value) {
  begin_field();
  std::ostringstream formatted;
  formatted << value;
  std::string text = formatted.str();
  if (!delimiter_escape.empty()) {
    replace_all(text, delimiter, delimiter_escape);
  }
  put(text);
  return *this;
}

void ofstream::write_text_field(std::string text) {
  if (!delimiter_escape.empty()) {
    replace_all(text, delimiter, delimiter_escape);
  }
  if (!quote_enabled && text.find(delimiter) == std::string::npos) {
    put(text);
    return;
  }
  // Quoted because asked to, or because the escape left a delimiter behind.
  if (!escaped_quote.empty()) {
    replace_all(text, std::string(1, quote_char), escaped_quote);
  }
  put(quote_char + text + quote_char);
}

void ofstream::flush() {
  if (!to_memory) {
    file_stream.flush();
  }
}

void ofstream::close() {
  if (!to_memory) {
    file_stream.close();
  }
}

void ofstream::put(const std::string& text) {
  // Text mode on Windows stores every line feed as CR LF; the files must
  // hold the same bytes wherever they are written.
  const auto write = [this](const char* bytes, std::size_t count) {
    if (to_memory) {
      memory.append(bytes, count);
    } else {
      file_stream.write(bytes, static_cast<std::streamsize>(count));
    }
  };
  std::string::size_type start = 0;
  std::string::size_type lf;
  while ((lf = text.find('\n', start)) != std::string::npos) {
    write(text.data() + start, lf - start);
    write("\r\n", 2);
    start = lf + 1;
  }
  write(text.data() + start, text.size() - start);
}

void ofstream::begin_field() {
  if (!at_row_start) {
    put(delimiter);
  }
  at_row_start = false;
}

}  // namespace csv
