#pragma once
// The small progress window shown while the program works.

#include <windows.h>

#include <string>

#include "platform/handles.h"
#include "ui/widgets/window.h"

namespace kelvo {

// ProgressWindow (the form frmCheckpoint): centred, no title bar or buttons, not in the taskbar;
// shows its message with ". . .  " cycling beside it every 250 ms. Shown while the owner object
// lives.
class ProgressWindow : public widgets::WindowBase {
 public:
  explicit ProgressWindow(const std::wstring& message);
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  ~ProgressWindow();

  // The next text of the progress cycle; any other text stays as it is.
  static std::wstring NextProgressText(const std::wstring& text);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND message_label_ = nullptr;
  HWND progress_label_ = nullptr;
  UniqueGdiObject font_;
};

}  // namespace kelvo
