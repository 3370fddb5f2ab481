// The template of the small resizable dialog the render tests paint a board
// in: 300 x 160 dialog units, with no controls.
#pragma once

#include "platform/resources.h"

namespace test_support {

constexpr platform::DialogTemplate BoardDialog(UINT id) {
  return {id,
          0,
          0,
          300,
          160,
          WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT,
          WS_EX_APPWINDOW,
          "",
          "MS Shell Dlg",
          8,
          400,
          false,
          {}};
}

}  // namespace test_support
