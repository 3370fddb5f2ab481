// A robot's own marks on the board: a colour and a short text per cell, set
// by a robot program between a sense and its move and shown beside the
// robot's map. Plain data, kept apart from the map so that no mark reaches
// a .wei file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// The colours a robot may mark a cell with; None is an unmarked cell. The
// order is that of palette::MARK_COLOURS, which gives each its look.
enum class MarkColour : std::uint8_t { None, Red, Gold, Green, Blue, Sky, Vermilion, Grey };
inline constexpr std::size_t MARK_COLOUR_COUNT = 7;  // without None

// The colours' names in the protocol, by MarkColour less one.
inline constexpr std::array<std::string_view, MARK_COLOUR_COUNT> MARK_COLOUR_NAMES{
    "red", "gold", "green", "blue", "sky", "vermilion", "grey"};

// The colour `name` stands for; none for a name that is not one of them.
std::optional<MarkColour> MarkColourNamed(std::string_view name);

// The longest text on a cell: it is shown in place of a distance.
inline constexpr std::size_t MARK_TEXT_CHARACTERS = 3;

// The board's cells, as the model's grids hold them (model.h checks it).
inline constexpr std::size_t MARK_CELLS = 256;

// Indexed by CellIndex, as the grids are. A value-initialised Marks has no
// mark at all.
struct Marks {
  std::array<MarkColour, MARK_CELLS> Colours{};
  // Printable ASCII, padded with NUL; all NUL on a cell without text.
  std::array<std::array<char, MARK_TEXT_CHARACTERS>, MARK_CELLS> Texts{};
  friend bool operator==(const Marks&, const Marks&) = default;
};

// The text on the cell of index `cell`, empty when it has none.
inline std::string_view MarkText(const Marks& marks, std::size_t cell) {
  const auto& text = marks.Texts[cell];
  std::size_t length = 0;
  while (length < text.size() && text[length] != '\0') ++length;
  return {text.data(), length};
}

// Sets or clears (an empty `text`) the text on the cell of index `cell`;
// `text` has at most MARK_TEXT_CHARACTERS characters.
inline void SetMarkText(Marks& marks, std::size_t cell, std::string_view text) {
  auto& kept = marks.Texts[cell];
  kept.fill('\0');
  for (std::size_t i = 0; i < text.size() && i < kept.size(); ++i) kept[i] = text[i];
}

}  // namespace core
