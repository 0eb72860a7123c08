#pragma once
// The Tools page ("Options", Frame1): switching the protection on and off, Add/Remove Programs,
// the services console, the hosts file in Notepad and a System Restore checkpoint, each button
// with its description beside it.

#include <windows.h>

#include <array>
#include <functional>

namespace kelvo {

class ToolsPage {
 public:
  // The five buttons get the identifiers first_id to first_id + 4, top to bottom.
  ToolsPage(HWND frame, int first_id);
  ToolsPage(const ToolsPage&) = delete;
  ToolsPage& operator=(const ToolsPage&) = delete;

  bool Owns(int id) const { return id >= first_id_ && id < first_id_ + 5; }
  // Runs the button with identifier `id`.
  // `create_checkpoint` makes a System Restore checkpoint and tells whether one was made.
  void Click(int id, const std::function<bool()>& create_checkpoint);

  // Shows the protection as the Winlogon shell values give it, and hides the services and
  // hosts rows when their files are missing.
  void ShowStartState();
  void SetProtectionStatus(bool protecting);

  SIZE Layout(int width, HFONT normal, HFONT bold, int dpi);
  int NeededWidth(HFONT normal, HFONT bold, int dpi) const;

 private:
  enum Row { kEnable, kAddRemove, kServices, kHosts, kCheckpoint };
  void Enable_Click();
  int ButtonWidth(HFONT normal, HFONT bold, int dpi) const;

  int first_id_;
  std::array<HWND, 5> buttons_{};
  std::array<HWND, 5> descriptions_{};  // lblTextFrame(1), (2), (0), (3), (4)
};

}  // namespace kelvo
