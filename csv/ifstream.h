// csv::ifstream: reads a delimiter-separated text file line by line and
// field by field, with quoting, escapes and the UTF-8 byte-order mark.
#pragma once

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace csv {

// The longest line kept, in bytes, after the byte-order mark and the carriage
// return before the line feed are removed. A longer line reads as its first
// MAX_LINE_LENGTH bytes, as though it ended there; the rest of it is skipped
// without being stored. Sixteen fields of numbers, however written, fit many
// times over.
inline constexpr std::size_t MAX_LINE_LENGTH = 64 * 1024;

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

  // Reading ends, as at the end of the input, once `max_bytes` bytes of the
  // file have been read and more follow; input_limit_reached() then says so.
  // A line cut short by the limit is not returned. No limit after open().
  void limit_input(std::uint64_t max_bytes);

  // Reads the next line; false at the end of the input, at a blank line,
  // when the file cannot be read and at the input limit. A carriage return
  // right before the line feed is dropped, so CR LF and LF files read alike.
  // Only the first MAX_LINE_LENGTH bytes of a line are kept.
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
  // True once reading stopped at the limit set by limit_input().
  bool input_limit_reached() const { return limit_reached; }
  // Lines returned by next_line() so far; the current line's number.
  std::uint32_t line_number() const { return line_count; }

 private:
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
