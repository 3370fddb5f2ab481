// The set file's text, its reading, and the match of a run's files to it.
#include "runner/maze_set.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "runner/generate.h"

namespace runner {
namespace {

// A set file is a few hundred bytes; anything much larger is not one.
constexpr std::uintmax_t MAX_SET_FILE_BYTES = 64 * 1024;

const char* KindName(core::MazeKind kind) {
  return kind == core::MazeKind::Scatter ? "scatter" : "corridors";
}

// The shortest text that reads back as `value`, the same in every locale.
std::string DensityText(double value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::optional<std::uint32_t> Whole(std::string_view text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  if (text.empty() || read.ec != std::errc() || read.ptr != end) return std::nullopt;
  return value;
}

std::string Padded(std::uint32_t number, std::uint32_t total) {
  // The digits of a maze's file name, as wide as MazeFileName makes them.
  const std::string name = MazeFileName(number, total, "");
  return name.substr(0, name.size() - 5);
}

// The digits of the names of a set of `total`, without making a name: Holds
// runs for every maze of a run and every set file beside it.
std::size_t Width(std::uint32_t total) {
  std::size_t digits = 1;
  for (; total >= 10; total /= 10) ++digits;
  return std::max<std::size_t>(4, digits);
}

}  // namespace

bool MazeSet::SameSet(const MazeSet& other) const {
  return seed == other.seed && kind == other.kind && density == other.density &&
         total == other.total && prefix == other.prefix;
}

bool MazeSet::Holds(const std::string& name) const {
  constexpr std::string_view suffix = ".maze";
  const std::size_t width = Width(total);
  if (name.size() != prefix.size() + width + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const std::optional<std::uint32_t> number =
      Whole(std::string_view(name).substr(prefix.size(), width));
  return number && *number >= first && *number - first < count;
}

bool MazeSet::NamedAlike(const MazeSet& other) const {
  return prefix == other.prefix && Width(total) == Width(other.total);
}

std::string SetFileName(const MazeSet& set) {
  if (!set.Part()) return set.prefix + "set.txt";
  return set.prefix + "set-" + Padded(set.first, set.total) + "-" +
         Padded(set.first + (set.count - 1), set.total) + ".txt";
}

std::string SetFileText(const MazeSet& set) {
  std::string text = std::string(SET_FILE_FORMAT) + "\n";
  text += "seed " + std::to_string(set.seed) + "\n";
  text += std::string("kind ") + KindName(set.kind) + "\n";
  if (set.kind == core::MazeKind::Scatter) text += "density " + DensityText(set.density) + "\n";
  text += "first " + std::to_string(set.first) + "\n";
  text += "count " + std::to_string(set.count) + "\n";
  text += "of " + std::to_string(set.total) + "\n";
  text += "prefix " + set.prefix + "\n";
  text += "command " + set.command_line + "\n";
  return text;
}

std::optional<MazeSet> ParseSetFile(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  // A file saved again by an editor that ends its lines with CR LF still
  // reads.
  const auto next = [&] {
    if (!std::getline(lines, line)) return false;
    if (line.ends_with('\r')) line.pop_back();
    return true;
  };
  if (!next() || line != SET_FILE_FORMAT) return std::nullopt;
  MazeSet set;
  bool seed = false, kind = false, density = false, first = false, count = false, total = false,
       prefix = false;
  while (next()) {
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
    // A number that does not read makes the file no set file: a record
    // that may be wrong must not name a seed.
    const auto number = [&](std::uint32_t& into, bool& seen) {
      const std::optional<std::uint32_t> read = Whole(value);
      if (read) into = *read;
      seen = read.has_value();
      return seen;
    };
    bool ok = true;
    if (key == "seed") {
      ok = number(set.seed, seed);
    } else if (key == "first") {
      ok = number(set.first, first);
    } else if (key == "count") {
      ok = number(set.count, count);
    } else if (key == "of") {
      ok = number(set.total, total);
    } else if (key == "kind") {
      kind = value == "corridors" || value == "scatter";
      set.kind = value == "scatter" ? core::MazeKind::Scatter : core::MazeKind::Corridors;
      ok = kind;
    } else if (key == "density") {
      const char* end = value.data() + value.size();
      const std::from_chars_result read = std::from_chars(value.data(), end, set.density);
      density = ok = !value.empty() && read.ec == std::errc() && read.ptr == end;
    } else if (key == "prefix") {
      set.prefix = value;
      prefix = true;
    } else if (key == "command") {
      set.command_line = value;
    }  // other keys: a later version's additions, read past
    if (!ok) return std::nullopt;
  }
  if (!seed || !kind || !first || !count || !total || !prefix) return std::nullopt;
  if (density != (set.kind == core::MazeKind::Scatter)) return std::nullopt;
  if (set.first == 0 || set.count == 0 || set.first - 1 > set.total ||
      set.count > set.total - (set.first - 1)) {
    return std::nullopt;
  }
  return set;
}

std::vector<SetFile> SetFilesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<SetFile> sets;
  std::error_code error;
  for (fs::directory_iterator entry(folder.empty() ? "." : folder, error), end;
       !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    if (path.extension() != ".txt") continue;
    std::error_code status_error;
    if (!entry->is_regular_file(status_error)) continue;
    const std::uintmax_t size = entry->file_size(status_error);
    if (status_error || size > MAX_SET_FILE_BYTES) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) continue;
    if (std::optional<MazeSet> set = ParseSetFile(text.str()))
      sets.push_back({path.string(), *set});
  }
  return sets;
}

std::string GeneratedWords(const MazeSet& set, bool part) {
  std::string words =
      "generated with seed " + std::to_string(set.seed) + " (kind " + KindName(set.kind);
  if (set.kind == core::MazeKind::Scatter) words += ", density " + DensityText(set.density);
  if (part) words += ", from a set of " + std::to_string(set.total);
  return words + ")";
}

void SetMatch::Add(const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  const std::string folder = path.parent_path().string();
  if (!started_) {
    started_ = matched_ = true;
    folder_ = folder;
    sets_ = SetFilesIn(folder);
  }
  if (!matched_) return;
  if (folder != folder_) {
    matched_ = false;
    return;
  }
  const std::string name = path.filename().string();
  bool whole = false;
  std::optional<MazeSet> holder;
  for (const SetFile& recorded : sets_) {
    const MazeSet& set = recorded.set;
    if (!set.Holds(name)) continue;
    // Two sets that both claim the file: which made it is not known.
    if (holder && !holder->SameSet(set)) {
      matched_ = false;
      return;
    }
    holder = set;
    whole = whole || !set.Part();
  }
  if (!holder || (set_ && !set_->SameSet(*holder))) {
    matched_ = false;
    return;
  }
  if (!set_) set_ = holder;
  part_ = part_ || !whole;
}

std::optional<MazeSet> SetMatch::Matched() const { return matched_ ? set_ : std::nullopt; }

std::string SetMatch::Words() const {
  const std::optional<MazeSet> set = Matched();
  return set ? GeneratedWords(*set, part_) : std::string();
}

}  // namespace runner
