// Fuzz target for the runner's JSON line: whatever bytes the file name and
// the messages hold, runner::RunJson gives one line of strict JSON, and
// runner::JsonString a string literal that decodes to valid UTF-8. The messages
// are the reader's own, from loading the input, and arbitrary ones cut from
// the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/maze_file.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"
#include "runner/json_writer.h"
#include "runner/sim.h"

namespace {

using fuzz::Check;

FUZZ_ORACLE_BEGIN

// A strict JSON validator (RFC 8259): one value filling the whole text,
// strings of valid UTF-8 without raw control characters, known escapes only.
class Validator {
 public:
  explicit Validator(const std::string& text) : text_(text) {}

  bool Document() {
    if (!Value(0)) return false;
    SkipSpace();
    return pos_ == text_.size();
  }

 private:
  static constexpr int kMaxDepth = 64;

  bool Value(int depth) {
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (pos_ >= text_.size()) return false;
    switch (text_[pos_]) {
      case '{':
        return Object(depth);
      case '[':
        return Array(depth);
      case '"':
        return String();
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        return Number();
    }
  }

  bool Object(int depth) {
    ++pos_;
    SkipSpace();
    if (Eat('}')) return true;
    do {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"' || !String()) return false;
      SkipSpace();
      if (!Eat(':') || !Value(depth + 1)) return false;
      SkipSpace();
    } while (Eat(','));
    return Eat('}');
  }

  bool Array(int depth) {
    ++pos_;
    SkipSpace();
    if (Eat(']')) return true;
    do {
      if (!Value(depth + 1)) return false;
      SkipSpace();
    } while (Eat(','));
    return Eat(']');
  }

  bool String() {
    ++pos_;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++pos_ >= text_.size()) return false;
        const char e = text_[pos_++];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i, ++pos_) {
            if (pos_ >= text_.size() || !IsHex(text_[pos_])) return false;
          }
        } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
          return false;
        }
        continue;
      }
      if (c < 0x80) {
        ++pos_;
        continue;
      }
      if (!Utf8Sequence()) return false;
    }
    return false;
  }

  // One multi-byte UTF-8 sequence: shortest form, no surrogates, at most U+10FFFF.
  bool Utf8Sequence() {
    const auto byte = [this](std::size_t k) { return static_cast<unsigned char>(text_[k]); };
    const unsigned char lead = byte(pos_);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1Fu;
      min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0Fu;
      min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07u;
      min = 0x10000;
    } else
      return false;
    if (pos_ + length > text_.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(pos_ + k) & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte(pos_ + k) & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    pos_ += length;
    return true;
  }

  bool Number() {
    Eat('-');
    if (Eat('0')) {
    } else if (!Digits()) {
      return false;
    }
    if (Eat('.') && !Digits()) return false;
    if (Eat('e') || Eat('E')) {
      if (!Eat('+')) Eat('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool Literal(const char* word) {
    const std::string literal = word;
    if (text_.compare(pos_, literal.size(), literal) != 0) return false;
    pos_ += literal.size();
    return true;
  }

  bool Eat(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && std::string(" \t\r\n").find(text_[pos_]) != std::string::npos) {
      ++pos_;
    }
  }

  static bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

bool IsJson(const std::string& text) { return Validator(text).Document(); }

FUZZ_ORACLE_END

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The file name up to the first zero byte, the maze file after it.
  const std::size_t split = bytes.find('\0');
  const std::string name = bytes.substr(0, split);
  const std::string file = split == std::string::npos ? std::string() : bytes.substr(split + 1);

  Check(IsJson(runner::JsonString(bytes)));
  Check(IsJson(runner::JsonString(name)));

  runner::RunRecord run;
  run.file = name;
  fuzz::Input().Fill(file.data(), file.size());
  const files::LoadResult load = files::LoadMazeFile(run.model->MazeGrid, fuzz::Input().path());
  run.opened = load.opened;
  run.errors = load.errors;
  // Messages of any bytes, lines of any number, a run cut at any point.
  run.errors.push_back({static_cast<std::uint32_t>(size), name});
  run.errors.push_back({0xFFFFFFFFu, bytes});
  run.ticks = size;
  if (size % 2 == 1) run.pass1_ticks = size / 2;
  for (std::size_t i = 0; i < file.size() && i < 64; ++i) {
    const core::Cell cell{static_cast<std::int8_t>(file[i]), static_cast<std::int8_t>(~file[i])};
    run.steps.Add(i % 2 == 0 ? 0 : 1, cell);
  }
  run.model->RobotCell = {-static_cast<std::int32_t>(size), static_cast<std::int32_t>(size)};
  run.model->Heading = static_cast<core::Direction>(size % 5);

  const std::string line = runner::RunJson(run);
  Check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
  Check(IsJson(line));
  return 0;
}
