// Where the board lies in the window: right of the strip of controls, as
// high as the client area, and which cell a client point falls on.
#pragma once

#include <cstdint>
#include <optional>

#include "core/model.h"

namespace render {

// The board starts this many client pixels from the left edge of the window.
inline constexpr std::int32_t PANEL_WIDTH = 160;

// The cell under client point (x, y) for a client area `client_height`
// pixels high, by the integer cell size client_height / 16 and divisions
// that truncate toward zero, as the mouse edits: so a point less than a cell
// left of the board still falls on column 0, and the last client_height % 16
// pixels at the right and the bottom on no cell. None off the board, and
// always for a client area under 16 pixels high.
std::optional<core::Cell> CellAt(std::int32_t x, std::int32_t y, std::int32_t client_height);

// Applies BoardMode to the cell under the point (core::EditCell). Returns
// true exactly when a cell of MazeGrid changed.
bool EditCellAt(core::Model& model, std::int32_t x, std::int32_t y, std::int32_t client_height);

}  // namespace render
