// csv::ifstream: reads a delimiter-separated text file line by line and
// field by field, with quoting, escapes and the UTF-8 byte-order mark.
#include "csv/ifstream.h"

#include <algorithm>
#include <array>
#include <cstring>  // memchr, memcmp

#include "csv/replace_all.h"

namespace csv {

namespace {

constexpr std::array<char, 3> kByteOrderMark{'\xEF', '\xBB', '\xBF'};
// The first block is small, for the small files that mazes are; each block
// that comes back full doubles the next, up to kBlockSize.
constexpr std::size_t kFirstBlockSize = 4 * 1024;
constexpr std::size_t kBlockSize = 64 * 1024;
// What a line may hold before the mark and the carriage return are removed.
constexpr std::size_t kRawLineLength = MAX_LINE_LENGTH + kByteOrderMark.size() + 1;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What formatted extraction of an int reads from [p, end) in the classic
// locale: blanks, an optional sign, then decimal digits up to the first
// character that is not one. False when there is no digit (value 0) or the
// number is beyond the int range (value the nearest limit).
bool ConvertInt(const char* p, const char* end, int& value) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (p != end && blank(*p)) ++p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (p == end || !IsDigit(*p)) {
    value = 0;
    return false;
  }
  // Past the magnitude of the smallest int, the rest cannot bring it back.
  constexpr std::uint64_t kMost = std::uint64_t{1} << 31;
  std::uint64_t magnitude = 0;
  for (; p != end && IsDigit(*p) && magnitude <= kMost; ++p) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (negative) {
    value = magnitude <= kMost ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                               : std::numeric_limits<int>::min();
    return magnitude <= kMost;
  }
  value = magnitude < kMost ? static_cast<int>(magnitude) : std::numeric_limits<int>::max();
  return magnitude < kMost;
}

}  // namespace

ifstream::ifstream(const char* name) { open(name); }

void ifstream::open(const char* name) {
  line_buffer.clear();
  read_pos = 0;
  delimiter = ",";
  delimiter_escape = "##";
  delimiter_char = ',';
  escape_start = '#';
  escaped_quote_start = escaped_quote.empty() ? delimiter_char : escaped_quote[0];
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

  block_pos = 0;
  block_end = 0;
  block_full = false;
  input_ended = false;
  bytes_read = 0;
  max_input_bytes = std::numeric_limits<std::uint64_t>::max();
  limit_reached = false;

  if (file_stream.is_open()) {
    file_stream.close();
  }
  file_stream.clear();
  // Binary, so that the line ends reach next_line() as they are on disk and
  // CR LF is folded there, the same on every platform. The byte-order mark
  // is looked for in the first block, read with the first line, so that a
  // pipe is read once from its start like a file.
  file_stream.open(name, std::ios::in | std::ios::binary);
}

void ifstream::limit_input(std::uint64_t max_bytes) { max_input_bytes = max_bytes; }

bool ifstream::fill_block() {
  block_pos = 0;
  block_end = 0;
  if (input_ended) {
    return false;
  }
  if (block.empty()) {
    block.resize(kFirstBlockSize);
  } else if (block_full && block.size() < kBlockSize) {
    block.resize(block.size() * 2);
  }
  std::size_t wanted = block.size();
  if (bytes_read >= max_input_bytes) {
    // One byte more tells a file that ends at the limit from a longer one.
    wanted = 1;
  } else if (max_input_bytes - bytes_read < wanted) {
    wanted = static_cast<std::size_t>(max_input_bytes - bytes_read);
  }
  file_stream.read(block.data(), static_cast<std::streamsize>(wanted));
  const auto got = static_cast<std::size_t>(file_stream.gcount());
  if (got == 0) {
    // The end of the input, a read error (bad()) or a file never opened.
    input_ended = true;
    return false;
  }
  if (bytes_read >= max_input_bytes) {
    limit_reached = true;
    input_ended = true;
    return false;
  }
  bytes_read += got;
  block_end = got;
  block_full = got == block.size();
  return true;
}

bool ifstream::read_raw_line(std::size_t keep, bool& cut) {
  cut = false;
  for (;;) {
    if (block_pos == block_end && !fill_block()) {
      return false;
    }
    const char* start = block.data() + block_pos;
    const std::size_t available = block_end - block_pos;
    const void* line_feed = std::memchr(start, '\n', available);
    const std::size_t length =
        line_feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - start)
                             : available;
    const std::size_t room = keep - std::min(keep, line_buffer.size());
    line_buffer.append(start, std::min(length, room));
    if (length > room) {
      cut = true;
    }
    block_pos += length;
    if (line_feed != nullptr) {
      ++block_pos;
      return true;
    }
  }
}

void ifstream::use_delimiter(char new_delimiter, const std::string& new_escape) {
  delimiter = std::string(1, new_delimiter);
  delimiter_escape = new_escape;
  delimiter_char = new_delimiter;
  // A field holding no character that an escape begins with needs no
  // decoding; the delimiter stands for none, as it never is inside a field.
  escape_start = new_escape.empty() ? new_delimiter : new_escape[0];
  escaped_quote_start = escaped_quote.empty() ? new_delimiter : escaped_quote[0];
}

void ifstream::strip_quotes(bool enabled, char quote, const std::string& new_escaped_quote) {
  strip_enabled = enabled;
  quote_char = quote;
  quote_text = std::string(1, quote);
  escaped_quote = new_escaped_quote;
  escaped_quote_start = escaped_quote.empty() ? delimiter_char : escaped_quote[0];
}

bool ifstream::next_line() {
  for (;;) {
    line_buffer.clear();
    if (input_ended && block_pos == block_end) {
      return false;
    }
    if (!first_line_seen && fill_block()) {
      bom_found = block_end >= kByteOrderMark.size() &&
                  std::memcmp(block.data(), kByteOrderMark.data(), kByteOrderMark.size()) == 0;
    }
    bool cut = false;
    const bool ended_by_line_feed = read_raw_line(kRawLineLength, cut);
    if (limit_reached) {
      // The line goes on past the limit: it is not returned half read.
      line_buffer.clear();
      return false;
    }
    if (ended_by_line_feed && !cut && !line_buffer.empty() && line_buffer.back() == '\r') {
      line_buffer.pop_back();
    }
    read_pos = 0;
    if (!first_line_seen) {
      first_line_seen = true;
      if (bom_found) {
        line_buffer.erase(0, kByteOrderMark.size());
      }
    }
    if (line_buffer.size() > MAX_LINE_LENGTH) {
      line_buffer.resize(MAX_LINE_LENGTH);
    }
    if (!line_buffer.empty()) {
      break;
    }
    // A blank line, an unreadable stream or the end right after a line end.
    if (stop_at_blank_line || (input_ended && block_pos == block_end)) {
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

void ifstream::extract_int(int& value, const char* function_signature) {
  // A field that does not open with a quote and holds no escape decodes to
  // itself, and a quote inside it is a plain character: it is converted
  // where it stands in the line.
  const char* const line = line_buffer.data();
  const std::size_t size = line_buffer.size();
  if (read_pos < size && IsDigit(line[read_pos]) && line[read_pos] != delimiter_char &&
      line[read_pos] != quote_char && line[read_pos] != escape_start &&
      line[read_pos] != escaped_quote_start &&
      (read_pos + 1 == size || line[read_pos + 1] == delimiter_char)) {
    // The field of a file Save Maze wrote: one digit.
    value = line[read_pos] - '0';
    ++field_count;
    if (read_pos + 1 == size) {
      read_pos = size;
      line_buffer.clear();
    } else {
      read_pos += 2;
    }
    return;
  }
  std::size_t end = read_pos;
  bool plain = end >= size || line[end] != quote_char;
  for (; plain && end < size; ++end) {
    const char c = line[end];
    if (c == delimiter_char || c == '\r' || c == '\n') break;
    plain = c != escape_start && c != escaped_quote_start;
  }
  const char* begin;
  const char* stop;
  if (plain) {
    // Past the end of the line the field is empty.
    begin = line + std::min(read_pos, size);
    stop = line + std::min(end, size);
    ++field_count;
  } else {
    const std::string& token = next_field();
    begin = token.data();
    stop = begin + token.size();
  }
  const bool converted = ConvertInt(begin, stop, value);
  if (plain) {
    if (!converted) field_text.assign(begin, stop);
    if (end < size) {
      read_pos = end + 1;
    } else {
      // As next_field leaves a line it has run to the end of.
      read_pos = std::max(read_pos, size);
      line_buffer.clear();
    }
  }
  if (!converted) {
    throw std::runtime_error(conversion_error_message(field_text, function_signature));
  }
}

std::string ifstream::conversion_error_message(const std::string& token,
                                               const std::string& function_signature) const {
  return "csv::ifstream Conversion error at line no.:" + std::to_string(line_count) +
         ", filename:" + file_name + ", token position:" + std::to_string(field_count) +
         ", token:" + token + ", function:" + function_signature;
}

}  // namespace csv
