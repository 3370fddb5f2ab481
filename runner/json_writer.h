// A small writer of JSON text into a string: it puts the commas, the colons
// and the escapes, so that a line is made by naming its keys and values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

class JsonWriter {
 public:
  // Appends to `out`, which the writer does not own.
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the object's next member.
  void Key(std::string_view key);

  // A string literal; bytes that are not valid UTF-8 become U+FFFD, so that
  // the text stays valid JSON whatever it is given.
  void String(std::string_view text);
  void Number(std::uint64_t value);
  void Number(std::int64_t value);
  void Bool(bool value);
  void Null();
  // The value, or null.
  void Number(const std::optional<std::uint64_t>& value);

  // Hands on what is written so far (to a stream, as a long array goes) and
  // goes on where it stopped.
  std::string& Text() { return out_; }

 private:
  void Value();  // the comma before a value that is not an array's first
  void Open(char bracket);
  void Close(char bracket);

  std::string& out_;
  // Per open object or array, a bit: whether a value is in it yet. The
  // runner's lines nest three deep; more than 64 is a logic_error.
  std::uint64_t filled_ = 0;
  int depth_ = 0;
  bool after_key_ = false;
};

// `text` as a JSON string literal, quotes included, as JsonWriter::String
// writes it.
std::string JsonString(std::string_view text);

}  // namespace runner
