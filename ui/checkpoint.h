#pragma once
// The small progress window (frmCheckpoint) shown while the program works.

#include <windows.h>

#include <string>

#include "platform/handles.h"
#include "ui/widgets/window.h"

namespace kelvo {

// frmCheckpoint: centred, no title bar or buttons, not in the taskbar; shows its message with
// ". . .  " cycling beside it every 250 ms. Shown while the owner object lives.
class frmCheckpoint : public widgets::WindowBase {
 public:
  explicit frmCheckpoint(const std::wstring& message);
  frmCheckpoint(const frmCheckpoint&) = delete;
  frmCheckpoint& operator=(const frmCheckpoint&) = delete;
  ~frmCheckpoint();

  // The next text of the progress cycle; any other text stays as it is.
  static std::wstring NextProgressText(const std::wstring& text);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND message_label_ = nullptr;
  HWND progress_label_ = nullptr;
  UniqueGdiObject font_;
};

}  // namespace kelvo
