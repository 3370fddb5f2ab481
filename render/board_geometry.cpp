// The board's place in the window and the mapping of points to cells.
#include "render/board_geometry.h"

#include "core/board.h"

namespace render {

std::optional<core::Cell> CellAt(std::int32_t x, std::int32_t y, std::int32_t client_height) {
  const std::int32_t cell_size = client_height / core::GRID_SIZE;
  if (cell_size <= 0) return std::nullopt;
  // Widened so that x near the bottom of the int range cannot overflow.
  const std::int64_t column = (std::int64_t{x} - PANEL_WIDTH) / cell_size;
  const std::int64_t row = y / cell_size;
  if (column < 0 || column >= core::GRID_SIZE || row < 0 || row >= core::GRID_SIZE) {
    return std::nullopt;
  }
  return core::Cell{static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)};
}

bool EditCellAt(core::Model& model, std::int32_t x, std::int32_t y, std::int32_t client_height) {
  const std::optional<core::Cell> cell = CellAt(x, y, client_height);
  return cell && core::EditCell(model, *cell);
}

}  // namespace render
