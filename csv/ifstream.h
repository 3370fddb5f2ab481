// csv::ifstream: reads a delimiter-separated text file line by line and
// field by field, with quoting, escapes and the UTF-8 byte-order mark.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace csv {

class ifstream {
 public:
  // Opens `file_name` (the bytes of the path, unconverted). Never throws
  // because of the file: a file that cannot be opened leaves the reader in
  // the failed state, and next_line() then returns false.
  explicit ifstream(const char* file_name);
  ifstream(const ifstream&) = delete;
  ifstream& operator=(const ifstream&) = delete;

  // Resets every setting and counter, then opens `file_name` and probes for
  // the byte-order mark. A failure shows only in is_open() and bad().
  void open(const char* file_name);

  void use_delimiter(char delimiter, const std::string& delimiter_escape);
  // Sets the quote character and the text that stands for it inside a field.
  // A surrounding pair of quotes is removed from a field only while
  // `enabled` is true.
  void strip_quotes(bool enabled, char quote, const std::string& escaped_quote);

  // Reads the next line; false at the end of the input, at a blank line and
  // when the file cannot be read. A carriage return right before the line
  // feed is dropped, so CR LF and LF files read alike.
  bool next_line();

  // Takes the next field of the current line and returns it decoded. Past
  // the end of the line every call yields an empty field.
  const std::string& next_field();

  // The value of a raw field as the tokenizer collected it, quotes included.
  std::string decode_field(std::string raw) const;

  std::string conversion_error_message(const std::string& token,
                                       const std::string& function_signature) const;

  bool is_open() const { return file_stream.is_open(); }
  // True after a read error, which ends the input like its end does.
  bool bad() const { return file_stream.bad(); }
  // Lines returned by next_line() so far; the current line's number.
  std::uint32_t line_number() const { return line_count; }

 private:
  std::ifstream file_stream;
  std::string line_buffer;
  std::string::size_type read_pos = 0;
  std::string delimiter;
  std::string delimiter_escape;
  bool strip_enabled = false;
  char quote_char = '\0';
  std::string quote_text;
  bool stop_at_blank_line = false;
  std::string escaped_quote;
  bool bom_found = false;
  bool first_line_seen = false;
  std::string file_name;
  std::uint32_t line_count = 0;
  std::uint32_t field_count = 0;
  std::string field_text;
  bool return_blank_lines = false;
};

// Takes the next field and converts it with standard formatted extraction
// (for int: leading blanks, an optional sign, digits; the rest is ignored).
// The value is stored even when the conversion fails: 0 when nothing
// converts, the nearest limit when the number is beyond the range. Throws
// std::runtime_error, with the text of conversion_error_message(), on such a
// failure; the field stays taken and the next extraction takes the next one.
template <typename T>
ifstream& operator>>(ifstream& reader, T& value) {
  const std::string& token = reader.next_field();
  // One stream per thread and target type, emptied for each field: making a
  // string stream costs far more than converting a field with it.
  thread_local std::istringstream in;
  in.clear();
  in.str(token);
  // Through a value-initialised copy, so that a field with nothing to
  // convert leaves 0 (the stream would leave the target as it was).
  T extracted{};
  in >> extracted;
  value = extracted;
  if (in.fail()) {
    throw std::runtime_error(reader.conversion_error_message(token, __PRETTY_FUNCTION__));
  }
  return reader;
}

}  // namespace csv
