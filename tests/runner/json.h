// A small JSON reader for the tests of the runner's output: enough of the
// grammar to parse what a line holds and fail loudly on anything else.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace testjson {

struct Value;
using Object = std::map<std::string, Value>;
using Array = std::vector<Value>;

struct Value {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      data;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  bool boolean() const { return std::get<bool>(data); }
  double number() const { return std::get<double>(data); }
  std::int64_t integer() const { return static_cast<std::int64_t>(number()); }
  const std::string& string() const { return std::get<std::string>(data); }
  const Array& array() const { return *std::get<std::shared_ptr<Array>>(data); }
  const Object& object() const { return *std::get<std::shared_ptr<Object>>(data); }
  const Value& operator[](const std::string& key) const { return object().at(key); }
  const Value& operator[](std::size_t index) const { return array().at(index); }
};

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  // Parses one value that must fill the whole text; the keys of the top-level
  // object keep their order in `top_level_keys`, so tests can check it.
  Value ParseDocument() {
    Value v = ParseValue();
    SkipSpace();
    if (pos_ != text_.size()) Fail("trailing characters");
    return v;
  }

  std::vector<std::string> top_level_keys;

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON " + what + " at offset " + std::to_string(pos_));
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\t' || text_[pos_] == '\r'))
      ++pos_;
  }
  char Peek() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end");
    return text_[pos_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  bool Literal(const char* word) {
    const std::string w = word;
    if (text_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }
  Value ParseValue() {
    const char c = Peek();
    if (c == '{') return ParseObject();
    if (c == '[') return ParseArray();
    if (c == '"') return Value{ParseString()};
    if (Literal("true")) return Value{true};
    if (Literal("false")) return Value{false};
    if (Literal("null")) return Value{nullptr};
    return ParseNumber();
  }
  Value ParseObject() {
    const bool top = depth_++ == 0;
    Expect('{');
    auto object = std::make_shared<Object>();
    if (Peek() == '}') {
      ++pos_;
    } else {
      for (;;) {
        if (Peek() != '"') Fail("expected a key");
        std::string key = ParseString();
        if (top) top_level_keys.push_back(key);
        Expect(':');
        if (!object->emplace(key, ParseValue()).second) Fail("duplicate key " + key);
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect('}');
        break;
      }
    }
    --depth_;
    return Value{object};
  }
  Value ParseArray() {
    ++depth_;
    Expect('[');
    auto array = std::make_shared<Array>();
    if (Peek() == ']') {
      ++pos_;
    } else {
      for (;;) {
        array->push_back(ParseValue());
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        break;
      }
    }
    --depth_;
    return Value{array};
  }
  std::string ParseString() {
    Expect('"');
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("cut escape");
      c = text_[pos_++];
      switch (c) {
        case '"':
        case '\\':
        case '/':
          out += c;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          if (pos_ + 4 > text_.size()) Fail("cut \\u escape");
          const unsigned long code = std::stoul(text_.substr(pos_, 4), nullptr, 16);
          pos_ += 4;
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default:
          Fail("bad escape");
      }
    }
    Expect('"');
    return out;
  }
  Value ParseNumber() {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' ||
            text_[pos_] == 'e' || text_[pos_] == 'E' || text_[pos_] == '+' || text_[pos_] == '-'))
      ++pos_;
    if (start == pos_) Fail("unexpected character");
    return Value{std::stod(text_.substr(start, pos_ - start))};
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace testjson
