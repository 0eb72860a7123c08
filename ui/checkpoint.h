#pragma once
// The System Restore checkpoint and the small progress window (frmCheckpoint) shown while the
// program works.

#include <windows.h>

#include <string>

#include "app/guard_state.h"

namespace kelvo {

class frmMain;

// frmCheckpoint: centred, no title bar or buttons, not in the taskbar; shows
// GuardState::CheckpointMessage with ". . .  " cycling beside it every 250 ms. Shown while
// the owner object lives.
class frmCheckpoint {
 public:
  explicit frmCheckpoint(const std::wstring& message);
  frmCheckpoint(const frmCheckpoint&) = delete;
  frmCheckpoint& operator=(const frmCheckpoint&) = delete;
  ~frmCheckpoint();

  // The next text of the progress cycle; any other text stays as it is.
  static std::wstring NextProgressText(const std::wstring& text);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  HWND message_label_ = nullptr;
  HWND progress_label_ = nullptr;
  HFONT font_ = nullptr;
};

// Asks System Restore for a checkpoint "Torvane Pro System Checkpoint" through the management
// service. True only when the service answered with ReturnValue 0; then the main window is
// shown. False when the service, the class or the method is missing, refused, or answered with
// no or another return value.
bool CreateSystemCheckpoint(GuardState& state, frmMain& main_window);

}  // namespace kelvo
