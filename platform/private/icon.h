// What an icon handle stands for on Qt. Private to the platform layer.
#pragma once

#include <QIcon>

#include "platform/wintypes.h"

struct HICON__ {
  QIcon icon;
};

namespace platform {

inline const QIcon& IconOf(HICON icon) { return icon->icon; }

}  // namespace platform
