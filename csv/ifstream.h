// csv::ifstream: reads a delimiter-separated text file line by line and
// field by field, with quoting, escapes and the UTF-8 byte-order mark.
#pragma once

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace csv {

// The longest line kept, in bytes, after the byte-order mark and the carriage
// return before the line feed are removed. The rest of a longer line is read
// past without being stored, as though the line ended there.
inline constexpr std::size_t MAX_LINE_LENGTH = 64 * 1024;

class ifstream {
 public:
  // Opens `file_name` (the bytes of the path, unconverted). A file that
  // cannot be opened throws nothing: it reads as no line at all.
  explicit ifstream(const char* file_name);
  ifstream(const ifstream&) = delete;
  ifstream& operator=(const ifstream&) = delete;

  // Resets every setting and counter, then opens `file_name`.
  void open(const char* file_name);

  void use_delimiter(char delimiter, const std::string& delimiter_escape);
  // The quote character and the text that stands for it inside a field. A
  // surrounding pair of quotes is removed from a field only while `enabled`.
  void strip_quotes(bool enabled, char quote, const std::string& escaped_quote);

  // Ends the input after `max_bytes` bytes of the file when more follow;
  // the line cut short there is not returned. No limit after open().
  void limit_input(std::uint64_t max_bytes);

  // Reads the next line; false at the end of the input, at a blank line, on
  // a read error and at the input limit. CR LF and LF end a line alike.
  bool next_line();

  // The next field of the current line, decoded; empty past the line's end.
  // The reference holds it until the next field is taken.
  const std::string& next_field();

  // The value of a raw field as the tokenizer collected it, quotes included.
  std::string decode_field(std::string raw) const;

  std::string conversion_error_message(const std::string& token,
                                       const std::string& function_signature) const;

  bool is_open() const { return file_stream.is_open(); }
  // A read error, which ends the input as its end does.
  bool bad() const { return file_stream.bad(); }
  // Reading stopped at the limit set by limit_input().
  bool input_limit_reached() const { return limit_reached; }
  // The number of lines next_line() has returned: the current line's.
  std::uint32_t line_number() const { return line_count; }

 private:
  template <typename T>
  friend ifstream& operator>>(ifstream& reader, T& value);

  // operator>> for int, without a stream; a field that decoding leaves as
  // it is converted where it stands in the line, without a string.
  void extract_int(int& value, const char* function_signature);
  // Reads the next block of the file into `block`; false at the end of the
  // input, on a read error and at the input limit, which all end the input.
  bool fill_block();
  // Reads up to the next line feed into line_buffer, keeping at most
  // `keep` bytes; true when a line feed ended the line.
  bool read_raw_line(std::size_t keep, bool& cut);

  std::ifstream file_stream;
  std::string line_buffer;
  std::string::size_type read_pos = 0;
  std::string delimiter;
  std::string delimiter_escape;
  // The delimiter's character, and the first characters of the two escapes
  // (the delimiter's when an escape is empty), for extract_int.
  char delimiter_char = ',';
  char escape_start = '#';
  char escaped_quote_start = ',';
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
  // The file is read in large blocks; lines are cut out of them.
  std::vector<char> block;
  std::size_t block_pos = 0;
  std::size_t block_end = 0;
  bool block_full = false;
  bool input_ended = false;
  std::uint64_t bytes_read = 0;
  std::uint64_t max_input_bytes = std::numeric_limits<std::uint64_t>::max();
  bool limit_reached = false;
};

// Takes the next field and converts it as formatted extraction in the
// classic locale does (for int: leading blanks, an optional sign, digits;
// the rest is ignored). The value is stored also when the conversion fails:
// 0 when nothing converts, the nearest limit beyond the range. A failure
// throws std::runtime_error with the text of conversion_error_message(); the
// field stays taken.
template <typename T>
ifstream& operator>>(ifstream& reader, T& value) {
  if constexpr (std::is_same_v<T, int>) {
    reader.extract_int(value, __PRETTY_FUNCTION__);
  } else {
    const std::string& token = reader.next_field();
    // One stream per thread and target type, emptied for each field: making
    // a string stream costs far more than converting a field with it.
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
  }
  return reader;
}

}  // namespace csv
