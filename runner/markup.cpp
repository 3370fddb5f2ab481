// Cleaning and escaping of text for the runner's SVG pictures and its HTML
// report.
#include "runner/markup.h"

#include <cstdint>

#include "core/utf8.h"

namespace runner {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";     // U+2026

bool Shown(std::uint32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
  if (code >= 0xFDD0 && code <= 0xFDEF) return false;
  return (code & 0xFFFE) != 0xFFFE;
}

// The number of characters of valid UTF-8 `clean`.
std::size_t Characters(std::string_view clean) {
  std::size_t count = 0;
  for (const char c : clean) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The byte offset of character `index` of valid UTF-8 `clean`.
std::size_t Offset(std::string_view clean, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < clean.size(); ++at) {
    if ((static_cast<unsigned char>(clean[at]) & 0xC0) == 0x80) continue;
    if (seen++ == index) return at;
  }
  return clean.size();
}

}  // namespace

std::string CleanText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const core::Utf8Char decoded = core::DecodeUtf8(text, at);
    if (decoded.length == 0) {
      out += REPLACEMENT;
      ++at;
      continue;
    }
    if (Shown(decoded.code)) {
      out.append(text, at, decoded.length);
    } else {
      out += REPLACEMENT;
    }
    at += decoded.length;
  }
  return out;
}

std::string ShortenText(std::string_view clean, std::size_t most, bool keep_end) {
  if (most == 0) most = 1;
  const std::size_t count = Characters(clean);
  if (count <= most) return std::string(clean);
  if (keep_end) {
    return std::string(ELLIPSIS).append(clean.substr(Offset(clean, count - (most - 1))));
  }
  return std::string(clean.substr(0, Offset(clean, most - 1))).append(ELLIPSIS);
}

std::string EscapeMarkup(std::string_view clean) {
  std::string out;
  out.reserve(clean.size());
  for (const char c : clean) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string MarkupText(std::string_view text) { return EscapeMarkup(CleanText(text)); }

}  // namespace runner
