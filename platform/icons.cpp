// Icon resources decoded with Qt's ico reader, one image at a time as its size
// is asked for, and drawn with the painter of a device context.
#include "platform/icons.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/private/icon.h"
#include "platform/private/paint_context.h"
#include "platform/resources.h"

namespace {

constexpr int kIconSize = 32;

// There is one module; its handle only has to be a value LoadIconW knows.
HINSTANCE__* const kModule = reinterpret_cast<HINSTANCE__*>(std::uintptr_t{0x400000});

// An icon group that decodes an image only when a size is first asked for:
// the directory is read at once, each image at its first use. The image
// chosen for a size is the smallest at least as large, else the largest;
// among images of the same size, the one with the most bits per pixel.
class IcoEngine final : public QIconEngine {
 public:
  struct Entry {
    QSize size;
    unsigned depth = 0;  // bits per pixel
    QPixmap pixmap;      // null until decoded
    bool decoded = false;
  };

  IcoEngine(QByteArray data, std::vector<Entry> entries)
      : m_data(std::move(data)), m_entries(std::move(entries)) {}

  // The engine of `bytes`, or null when its directory is not an icon
  // group's (no image, or an image outside the bytes).
  static std::unique_ptr<IcoEngine> Read(std::span<const unsigned char> bytes) {
    const auto u16 = [&bytes](std::size_t at) {
      return static_cast<unsigned>(bytes[at]) | (static_cast<unsigned>(bytes[at + 1]) << 8);
    };
    const auto u32 = [&u16](std::size_t at) {
      return static_cast<std::size_t>(u16(at)) | (static_cast<std::size_t>(u16(at + 2)) << 16);
    };
    if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1) return nullptr;
    const std::size_t count = u16(4);
    if (count == 0 || bytes.size() < 6 + 16 * count) return nullptr;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 6 + 16 * i;
      const std::size_t length = u32(at + 8);
      const std::size_t offset = u32(at + 12);
      if (offset > bytes.size() || length > bytes.size() - offset) return nullptr;
      const int width = bytes[at] == 0 ? 256 : bytes[at];
      const int height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
      // A directory may leave the depth to the image: a PNG image is always
      // read as 32 bits, a bitmap says in its header.
      unsigned depth = u16(at + 6);
      if (depth == 0 && length >= 16) {
        static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
        depth = std::equal(std::begin(kPng), std::end(kPng), bytes.subspan(offset).begin())
                    ? 32
                    : u16(offset + 14);
      }
      entries.push_back(Entry{QSize(width, height), depth, QPixmap(), false});
    }
    return std::make_unique<IcoEngine>(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())),
                                       std::move(entries));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    Entry* entry = BestFor(size);
    if (entry == nullptr) return QPixmap();
    QPixmap pixmap = entry->pixmap;
    const QSize fitted = entry->size.scaled(size, Qt::KeepAspectRatio);
    if (entry->size.width() > size.width() || entry->size.height() > size.height())
      pixmap = pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (mode != QIcon::Normal && QApplication::style() != nullptr) {
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal density =
        painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * density, mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const Entry* entry = ChooseFor(size);
    if (entry == nullptr) return QSize();
    return entry->size.width() > size.width() || entry->size.height() > size.height()
               ? entry->size.scaled(size, Qt::KeepAspectRatio)
               : entry->size;
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const Entry& entry : m_entries)
      if (!sizes.contains(entry.size)) sizes.push_back(entry.size);
    return sizes;
  }

  bool isNull() override { return m_entries.empty(); }
  QString key() const override { return QStringLiteral("kestrune-ico"); }
  QIconEngine* clone() const override { return new IcoEngine(*this); }

 private:
  const Entry* ChooseFor(const QSize& size) const {
    const auto area = [](const QSize& s) { return s.width() * s.height(); };
    const Entry* best = nullptr;
    for (const Entry& entry : m_entries) {
      if (best == nullptr) {
        best = &entry;
        continue;
      }
      const int wanted = area(size);
      const int a = area(best->size);
      const int b = area(entry.size);
      if (a == b) {
        if (entry.depth > best->depth) best = &entry;
        continue;
      }
      const int chosen = std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b);
      if (chosen != a) best = &entry;
    }
    return best;
  }

  // The image for `size`, decoded now if it was not yet; null when it
  // cannot be.
  Entry* BestFor(const QSize& size) {
    auto* entry = const_cast<Entry*>(ChooseFor(size));
    if (entry == nullptr) return nullptr;
    if (!entry->decoded) {
      entry->decoded = true;
      QBuffer buffer(&m_data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, "ico");
      const auto index = static_cast<int>(entry - m_entries.data());
      if (reader.jumpToImage(index)) {
        const QImage image = reader.read();
        if (!image.isNull()) entry->pixmap = QPixmap::fromImage(image);
      }
      if (!entry->pixmap.isNull()) entry->size = entry->pixmap.size();
    }
    return entry->pixmap.isNull() ? nullptr : entry;
  }

  QByteArray m_data;
  std::vector<Entry> m_entries;
};

std::unique_ptr<HICON__> Decode(std::span<const unsigned char> bytes) {
  std::unique_ptr<IcoEngine> engine = IcoEngine::Read(bytes);
  if (!engine) return nullptr;
  auto icon = std::make_unique<HICON__>();
  icon->icon = QIcon(engine.release());  // the icon owns its engine
  return icon;
}

}  // namespace

HINSTANCE AfxGetResourceHandle() { return kModule; }

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (instance != kModule || value > 0xFFFFu) return nullptr;  // only numbered resources exist
  const auto id = static_cast<UINT>(value);
  // Loaded icons are shared and live as long as the Qt application.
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
