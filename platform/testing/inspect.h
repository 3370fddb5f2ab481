// Inspecting windows and controls: what a dialog's controls and window show,
// its dialog units, the picture of its client area, and recorders of the
// invalidations and timer calls the windows receive. Used only by tests and
// benchmarks. Holds no Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources.h"
#include "platform/wnd.h"

namespace platform::seams {

// ---------------------------------------------------------------------------
// Controls and windows.

struct ControlInfo {
  int id = 0;
  ControlKind kind = ControlKind::PushButton;
  std::string text;  // a combo box's: the selected item's
  bool enabled = false;
  bool checked = false;
  bool visible = false;
  bool tab_focus = false;  // reached with Tab
  bool has_focus = false;
  bool is_default = false;  // a default push button, by setting or automatically
  RECT rect{};              // client pixels of the dialog
};

// The dialog's controls in creation order.
std::vector<ControlInfo> Controls(CWnd& dialog);
// The first control with `id`; throws std::out_of_range when there is none.
ControlInfo Control(CWnd& dialog, int id);
// The ids of the controls Tab reaches, in order, from the first.
std::vector<int> TabOrder(CWnd& dialog);

// The lines of the dialog's list `id` (ControlKind::ListBox), first to last,
// and the indexes of the first and the last line shown whole or in part;
// throws std::out_of_range when there is no such list.
struct ListInfo {
  std::vector<std::string> lines;
  int first_shown = -1;
  int last_shown = -1;
};
ListInfo List(CWnd& dialog, int id);

struct WindowInfo {
  std::string title;
  std::string accessible_name;
  int client_width = 0;
  int client_height = 0;
  bool visible = false;
  bool modal = false;
  bool resizable = false;
  bool own_window = false;  // a window of its own with a taskbar entry, not a transient dialog
  bool title_bar = false;
  bool close_button = false;
  bool minimize_button = false;
  bool maximize_button = false;
  bool has_icon = false;
  int left = 0;  // frame position on the screen
  int top = 0;
};
WindowInfo Window(CWnd& window);

// The dialog base units its controls were laid out with.
struct BaseUnits {
  int x = 0;
  int y = 0;
};
BaseUnits DialogBaseUnits(CWnd& dialog);
// A rectangle in the dialog's units in client pixels, as its controls are placed.
RECT MapDialogRect(CWnd& dialog, const RECT& units);

// The client area as painted now, one 0xAARRGGBB value per pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row by row
  std::uint32_t Pixel(int x, int y) const {
    return pixels.at(static_cast<std::size_t>(y * width + x));
  }
};
Image GrabClient(CWnd& window);

// ---------------------------------------------------------------------------
// Recorders.

// One InvalidateRect call.
struct Invalidation {
  HWND window;
  bool whole_client;  // rect was null
  RECT rect;
  BOOL erase;
};

// One SetTimer or KillTimer call.
struct TimerCall {
  HWND window;
  bool set;  // SetTimer; false for KillTimer
  UINT_PTR id;
  UINT elapse_ms;   // SetTimer only
  UINT_PTR result;  // SetTimer only
};

// Where the calls of one kind go; null stops the recording.
void RecordInto(std::shared_ptr<std::vector<Invalidation>> records);
void RecordInto(std::shared_ptr<std::vector<TimerCall>> records);

// Records the calls of one kind on every window while the object lives; one
// recorder of a kind at a time.
template <class Call>
class Recorder {
 public:
  Recorder() : m_records(std::make_shared<std::vector<Call>>()) { RecordInto(m_records); }
  ~Recorder() { RecordInto(std::shared_ptr<std::vector<Call>>()); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The calls since the last call.
  std::vector<Call> Take() { return std::exchange(*m_records, {}); }

 private:
  std::shared_ptr<std::vector<Call>> m_records;
};

using InvalidationRecorder = Recorder<Invalidation>;
using TimerRecorder = Recorder<TimerCall>;

}  // namespace platform::seams
