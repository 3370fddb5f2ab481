// The JSON writer's punctuation and string escapes.
#include "runner/json_writer.h"

#include <cstdio>
#include <stdexcept>

#include "core/utf8.h"

namespace runner {
namespace {

// `text` as a JSON string literal, quotes included, at the end of `out`.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Bytes that stand for themselves are copied a run at a time, from `plain`
  // up to the next byte that needs an escape or a replacement.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    const std::size_t length = core::DecodeUtf8(text, i).length;
    if (length > 1) {
      i += length;
      continue;
    }
    out.append(text, plain, i - plain);
    if (length == 0) {
      out += "\\ufffd";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    }
    plain = ++i;
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

}  // namespace

void JsonWriter::Value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;
  const std::uint64_t bit = std::uint64_t{1} << (depth_ - 1);
  if ((filled_ & bit) != 0) out_ += ',';
  filled_ |= bit;
}

void JsonWriter::Open(char bracket) {
  Value();
  if (depth_ == 64) throw std::logic_error("JSON nested more than 64 deep");
  out_ += bracket;
  ++depth_;
  filled_ &= ~(std::uint64_t{1} << (depth_ - 1));
}

void JsonWriter::Close(char bracket) {
  out_ += bracket;
  if (depth_ > 0) --depth_;
}

void JsonWriter::Key(std::string_view key) {
  Value();
  AppendJsonString(out_, key);
  out_ += ':';
  after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
  Value();
  AppendJsonString(out_, text);
}

void JsonWriter::Number(std::uint64_t value) {
  Value();
  out_ += std::to_string(value);
}

void JsonWriter::Number(std::int64_t value) {
  Value();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  Value();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  Value();
  out_ += "null";
}

void JsonWriter::Number(const std::optional<std::uint64_t>& value) {
  if (value) {
    Number(*value);
  } else {
    Null();
  }
}

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text);
  return out;
}

}  // namespace runner
