// The module's resources as plain data: dialog templates, icon groups and the
// version block, declared by the program like a resource script and looked up
// by the layer when a dialog is built or an icon loaded. Holds no Qt.
#pragma once

#include <cstddef>
#include <span>

#include "platform/wintypes.h"

namespace platform {

// Custom is a control of the program's own. It takes the keyboard focus and
// the keys that have a VK_ code in wintypes.h, with WM_KEYDOWN, WM_SETFOCUS
// and WM_KILLFOCUS to its bound object; other keys go on to the dialog. It
// draws nothing, so that the dialog's paint shows through, and lets the
// mouse through to the dialog, as a window answering WM_NCHITTEST with
// HTTRANSPARENT does. Its text is its accessible name. Slider is a
// horizontal trackbar (TBS_HORZ); its text is its accessible name too.
enum class ControlKind {
  GroupBox,
  AutoRadioButton,
  PushButton,
  AutoCheckBox,
  Static,
  ComboBox,
  Edit,     // a one-line text box
  ListBox,  // a list of text lines, one selectable at a time
  Custom,
  Slider,
};

// One control of a dialog template. Position and size are in dialog units;
// the style holds the WS_, BS_, SS_ and CBS_ bits, WS_CHILD | WS_VISIBLE
// included. A combo box's height is that of its dropped list: the closed box
// is as high as its font needs. A static text names the control that follows
// it, for assistive technology.
struct DialogItemTemplate {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, cx, cy;
  DWORD style;
};

// A dialog template: its size is that of the client area, in dialog units of
// its font. Items are listed in creation and tab order.
struct DialogTemplate {
  UINT id;
  int x, y, cx, cy;
  DWORD style;
  DWORD ex_style;
  const char* caption;
  const char* font_name;
  int font_points;
  int font_weight;  // 400 is normal
  bool font_italic;
  std::span<const DialogItemTemplate> items;
};

// An icon group: the bytes of one .ico file holding all its images.
struct IconResource {
  UINT id;
  std::span<const unsigned char> ico;
};

// What the program's name, version and desktop entry are made from.
struct VersionResource {
  const char* product_version;
  const char* file_description;
  const char* internal_name;
};

struct ModuleResources {
  std::span<const DialogTemplate> dialogs;
  std::span<const IconResource> icons;
  const VersionResource* version;
};

// Makes `resources` the module's resources while the object lives; a module
// declares one as a namespace-scope object beside its resources. A second
// registration while one is in force throws std::logic_error.
class ResourceRegistration {
 public:
  explicit ResourceRegistration(const ModuleResources& resources);
  ~ResourceRegistration();
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;
};

// Lookups in the registered resources; null when absent or none registered.
const DialogTemplate* FindDialogTemplate(UINT id);
const IconResource* FindIcon(UINT id);
const VersionResource* FindVersion();

}  // namespace platform
