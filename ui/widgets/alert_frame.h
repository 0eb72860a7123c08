#pragma once
// The frame every alert window is built on: a white, captionless tool window without a control
// box, outside the taskbar and centred on the screen, whose controls, thin light-blue frame
// lines and pictures are described by a table in 96-dpi units and scaled to the window's DPI.
// Only its buttons close it: the window answers with the identifier of the button pressed;
// closing requests, Enter and Escape do nothing. While it is up, its owner is disabled and a
// request to end the program waits until the user has answered.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "ui/widgets/window.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/gdi.h"

namespace kelvo::widgets {

// A rectangle in 96-dpi client units.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};

// The type faces of the alerts.
enum class AlertFont {
  Heading,  // Tahoma 14.25 pt bold
  Caption,  // Tahoma 8.25 pt
  Value,    // Arial 8.25 pt bold
  Message,  // Verdana 6.75 pt
  Button,   // Tahoma 8.25 pt
};

enum class ControlKind {
  Heading,     // one centred line in the heading colour
  Label,       // one line, no word wrap
  Wrapped,     // text that wraps onto further lines
  Hidden,      // a label that is never shown (it carries a value)
  Button,      // a push button: pressing it answers the alert with its identifier
  Edit,        // a one-line text box
  Picture,     // a box the window's owner draws (WM_DRAWITEM)
  IconHolder,  // a hidden static that holds an icon
};

struct AlertControl {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::wstring text;
  Box box;
  AlertFont font = AlertFont::Caption;
  bool visible = true;
  bool enabled = true;
  bool notify = false;  // a label that receives the mouse (for a tooltip)
};

struct AlertPicture {
  Box box;  // square: w is the size
  int icon = 0;  // the icon resource of the program that shows the window
};

struct AlertLayout {
  const wchar_t* window_class = L"";
  int width = 0, height = 0;     // client size
  COLORREF heading_colour = RGB(0, 0, 0);
  std::vector<Box> frames;        // thin light-blue rectangles, each drawn as four lines
  std::vector<AlertPicture> pictures;
  std::vector<AlertControl> controls;
  int focus = 0;                  // the control that has the focus when the window opens
};

inline constexpr COLORREF kAlertWhite = RGB(255, 255, 255);
inline constexpr COLORREF kAlertFrameBlue = RGB(192, 192, 255);

class AlertFrame : public WindowBase {
 public:
  AlertFrame(AlertLayout layout, HWND owner);
  AlertFrame(const AlertFrame&) = delete;
  AlertFrame& operator=(const AlertFrame&) = delete;
  ~AlertFrame();

  // What a window adds to the frame; each may be left empty.
  std::function<void()> on_created;                         // after the controls exist
  std::function<void()> on_layout;                          // after every (re)layout
  std::function<void(int id, int code)> on_command;         // notifications other than clicks
  std::function<bool(const DRAWITEMSTRUCT&)> on_draw_item;  // Picture boxes

  // Shows the window and runs its message loop until a button answers. Nothing when the window
  // could not be created.
  std::optional<int> RunModal();

  HWND hwnd() const { return window_; }
  HWND Child(int id) const { return ::GetDlgItem(window_, id); }
  // A 96-dpi length at the window's DPI.
  int S(int value) const { return Scale(value, static_cast<int>(dpi_)); }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  bool Create();
  void CreateControls();
  void ApplyDpi(UINT dpi);
  void Layout();
  void RenderBackground();
  void Paint();
  HFONT Font(AlertFont font) const;
  const AlertControl* Find(int id) const;

  AlertLayout layout_;
  HWND owner_;
  UINT dpi_ = 96;
  UniqueGdiObject fonts_[5];
  UniqueGdiObject background_;  // the persistent image of everything drawn on the window
  std::optional<int> answer_;
};

}  // namespace kelvo::widgets
