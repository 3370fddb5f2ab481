// A small strict XML reader for the tests of the runner's pictures: elements,
// attributes, text and the five entities and character references; anything
// else a well-formed document would not hold fails loudly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testxml {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::shared_ptr<Element>> children;
  std::string text;  // the character data directly inside, entities replaced

  const std::string& at(const std::string& attribute) const { return attributes.at(attribute); }
  bool has(const std::string& attribute) const { return attributes.count(attribute) != 0; }

  // Every element below this one (this one included) named `wanted`, in
  // document order.
  std::vector<const Element*> All(const std::string& wanted) const {
    std::vector<const Element*> found;
    Collect(wanted, found);
    return found;
  }
  // The element below this one whose attribute `attribute` is `value`;
  // null when there is none.
  const Element* With(const std::string& attribute, const std::string& value) const {
    if (has(attribute) && at(attribute) == value) return this;
    for (const auto& child : children) {
      if (const Element* found = child->With(attribute, value)) return found;
    }
    return nullptr;
  }

 private:
  void Collect(const std::string& wanted, std::vector<const Element*>& found) const {
    if (name == wanted) found.push_back(this);
    for (const auto& child : children) child->Collect(wanted, found);
  }
};

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  // The root element of a document that may open with an XML declaration
  // and a document type.
  std::shared_ptr<Element> ParseDocument() {
    if (text_.compare(0, 5, "<?xml") == 0) {
      const std::size_t end = text_.find("?>");
      if (end == std::string::npos) Fail("unclosed declaration");
      pos_ = end + 2;
    }
    SkipSpace();
    if (text_.compare(pos_, 9, "<!DOCTYPE") == 0) {
      const std::size_t end = text_.find('>', pos_);
      if (end == std::string::npos) Fail("unclosed document type");
      pos_ = end + 1;
      SkipSpace();
    }
    auto root = ParseElement();
    SkipSpace();
    if (pos_ != text_.size()) Fail("content after the root element");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("XML " + what + " at offset " + std::to_string(pos_));
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipSpace() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\t' ||
                        text_[pos_] == '\r'))
      ++pos_;
  }
  void Expect(char c) {
    if (AtEnd() || text_[pos_] != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  static bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
  }
  std::string Name() {
    const std::size_t start = pos_;
    while (!AtEnd() && NameChar(text_[pos_])) ++pos_;
    if (start == pos_) Fail("expected a name");
    return text_.substr(start, pos_ - start);
  }
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Text up to `stop`, with its references replaced; '<' and a bare '&'
  // are errors, as are the control characters XML does not allow.
  std::string CharacterData(char stop) {
    std::string out;
    while (!AtEnd() && text_[pos_] != stop) {
      const char c = text_[pos_];
      if (c == '<') Fail("'<' in character data");
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r')
        Fail("control character");
      if (c != '&') {
        out += c;
        ++pos_;
        continue;
      }
      const std::size_t end = text_.find(';', pos_);
      if (end == std::string::npos) Fail("unclosed reference");
      const std::string name = text_.substr(pos_ + 1, end - pos_ - 1);
      static const std::map<std::string, std::string> entities{
          {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
      if (const auto known = entities.find(name); known != entities.end()) {
        out += known->second;
      } else if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF"
                                                           : "0123456789") != std::string::npos)
          Fail("bad character reference");
        AppendUtf8(out, static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
      } else {
        Fail("unknown entity &" + name + ";");
      }
      pos_ = end + 1;
    }
    return out;
  }
  std::shared_ptr<Element> ParseElement() {
    Expect('<');
    auto element = std::make_shared<Element>();
    element->name = Name();
    for (;;) {
      const std::size_t before = pos_;
      SkipSpace();
      if (AtEnd()) Fail("unclosed start tag");
      if (text_[pos_] == '/') {
        ++pos_;
        Expect('>');
        return element;
      }
      if (text_[pos_] == '>') {
        ++pos_;
        break;
      }
      if (before == pos_) Fail("expected space before an attribute");
      const std::string attribute = Name();
      Expect('=');
      Expect('"');
      std::string value = CharacterData('"');
      Expect('"');
      if (!element->attributes.emplace(attribute, value).second)
        Fail("duplicate attribute " + attribute);
    }
    for (;;) {
      element->text += CharacterData('<');
      if (AtEnd()) Fail("unclosed element " + element->name);
      if (text_.compare(pos_, 2, "</") == 0) {
        pos_ += 2;
        if (Name() != element->name) Fail("mismatched end tag of " + element->name);
        SkipSpace();
        Expect('>');
        return element;
      }
      element->children.push_back(ParseElement());
    }
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

inline std::shared_ptr<Element> Parse(const std::string& text) {
  return Parser(text).ParseDocument();
}

}  // namespace testxml
