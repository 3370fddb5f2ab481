// csv::ofstream: writes delimiter-separated text, rows of escaped and
// optionally quoted fields, with Windows line ends on every platform.
#pragma once

#include <fstream>
#include <string>

namespace csv {

class ofstream {
 public:
  // Creates `file_name` (the bytes of the path, unconverted) or empties it.
  // Never throws because of the file: a failure leaves the stream failed,
  // and every later write does nothing; see good() and fail().
  explicit ofstream(const char* file_name);
  // Writes into memory, for a caller that puts the bytes where it chooses
  // (see contents()); never fails.
  ofstream();
  ofstream(const ofstream&) = delete;
  ofstream& operator=(const ofstream&) = delete;

  void use_delimiter(char delimiter, const std::string& delimiter_escape);
  // With `enabled`, every text field is put between `quote` characters and
  // a quote inside it is written as `escaped_quote`.
  void quote_text_fields(bool enabled, char quote, const std::string& escaped_quote);

  // One text field.
  ofstream& operator<<(const std::string& text);
  // The line feed ends the row; any other char is a one-character text field.
  ofstream& operator<<(char c);
  // One number field, in plain decimal, never quoted.
  ofstream& operator<<(int value);

  // Writes the characters of one text field, escaped and perhaps quoted,
  // with no delimiter before it.
  void write_text_field(std::string text);

  // Hands the buffered output to the file. A write error shows in fail().
  void flush();
  // Closes the file; a failure to write out or close marks the stream failed.
  void close();

  bool good() const { return file_stream.good(); }
  bool fail() const { return file_stream.fail(); }

  // Everything written so far by a writer made without a file name.
  const std::string& contents() const { return memory; }

 private:
  // Writes `text` as it stands, except that each line feed is written as
  // carriage return and line feed.
  void put(const std::string& text);
  void begin_field();

  std::ofstream file_stream;
  bool at_row_start = true;
  std::string delimiter = ",";
  std::string delimiter_escape = "##";
  bool quote_enabled = false;
  char quote_char = '"';
  std::string escaped_quote = "&quot;";
  bool to_memory = false;
  std::string memory;
};

}  // namespace csv
