// Icon resources decoded with Qt's ico reader, and drawn with the painter of
// a device context.
#include "platform/icons.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>

#include <map>
#include <memory>

#include "platform/icon_private.h"
#include "platform/paint_context.h"
#include "platform/resources.h"

namespace {

constexpr int kIconSize = 32;

// There is one module; its handle only has to be a value LoadIconW knows.
HINSTANCE__* const kModule = reinterpret_cast<HINSTANCE__*>(std::uintptr_t{0x400000});

std::unique_ptr<HICON__> Decode(std::span<const unsigned char> bytes) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  auto icon = std::make_unique<HICON__>();
  do {
    const QImage image = reader.read();
    if (!image.isNull()) icon->icon.addPixmap(QPixmap::fromImage(image));
  } while (reader.jumpToNextImage());
  if (icon->icon.isNull()) return nullptr;
  return icon;
}

}  // namespace

HINSTANCE AfxGetResourceHandle() { return kModule; }

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (instance != kModule || value > 0xFFFFu) return nullptr;  // only numbered resources exist
  const auto id = static_cast<UINT>(value);
  // Loaded icons are shared and live as long as the process.
  static std::map<UINT, std::unique_ptr<HICON__>>& loaded = *[] {
    static std::map<UINT, std::unique_ptr<HICON__>> icons;
    // Pixmaps cannot outlive the Qt application: they go with it.
    qAddPostRoutine([] { icons.clear(); });
    return &icons;
  }();
  if (const auto found = loaded.find(id); found != loaded.end()) return found->second.get();
  const platform::IconResource* resource = platform::FindIcon(id);
  if (resource == nullptr) return nullptr;
  std::unique_ptr<HICON__> icon = Decode(resource->ico);
  if (!icon) return nullptr;
  return loaded.emplace(id, std::move(icon)).first->second.get();
}

int GetSystemMetrics(int index) { return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0; }

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  if (hdc == nullptr || hdc->painter == nullptr || icon == nullptr) return FALSE;
  // Drawn at the system size, stretched when the group has no image of it.
  platform::EraseUnder(*hdc, QRect(x, y, kIconSize, kIconSize));
  hdc->painter->drawPixmap(QRect(x, y, kIconSize, kIconSize),
                           icon->icon.pixmap(QSize(kIconSize, kIconSize)));
  return TRUE;
}
