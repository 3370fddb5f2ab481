// Icons: loading the module's icon resources, their system size and drawing
// them on a device context. Holds no Qt.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// The module whose resources LoadIconW reads: the program's own resources.
HINSTANCE AfxGetResourceHandle();

// A resource named by number, in the form LoadIconW takes.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id));
}

// The icon group `name` (a MAKEINTRESOURCEW number) of `instance`; null when
// there is no such icon or it cannot be decoded. Icons are shared: the same
// resource gives the same handle, which lives as long as the Qt application.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

// SM_CXICON and SM_CYICON: the size DrawIcon draws at (32); 0 for any other index.
int GetSystemMetrics(int index);

// Draws the icon at its system size with its top-left corner at (x, y) on the
// context's painter. FALSE when the context has no painter or the icon is null.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
