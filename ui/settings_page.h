#pragma once
// The Settings page (Frame2): the ten protection switches in two columns and the alternate
// shell. Nothing is stored until Apply.

#include <windows.h>

#include <array>
#include <string>

namespace kelvo {

class SettingsPage {
 public:
  // chkOptions(i) gets the identifier first_id + i; txtShell and "Select Shell" follow.
  SettingsPage(HWND frame, int first_id);
  SettingsPage(const SettingsPage&) = delete;
  SettingsPage& operator=(const SettingsPage&) = delete;

  int ShellTextId() const { return first_id_ + 10; }
  int SelectShellId() const { return first_id_ + 11; }
  bool IsOption(int id) const { return id >= first_id_ && id < first_id_ + 10; }

  // Ticks every box whose flag is "1" and, when the "Shell" setting is not empty, shows
  // "ShellLocation" in txtShell. Changes made here do not count as the user's.
  void Load();
  // Stores the page: the ticked flags as "1", a non-empty txtShell, the cleared flags as "0",
  // an empty txtShell (in that order).
  void Apply() const;
  // "Select Shell": the shell's browser; a pick that cannot be opened as a file (or none while
  // txtShell holds text) gives the warning and empties txtShell.
  void SelectShell(HWND owner);

  // True while Load fills the controls.
  bool Loading() const { return loading_; }

  // Sets the fonts and places the controls from (0, 0) within `width`; returns the size used.
  SIZE Layout(int width, HFONT normal, HFONT bold, int dpi);
  // The width the page needs at least.
  int NeededWidth(HFONT normal, HFONT bold, int dpi) const;

 private:
  int first_id_;
  HWND frame_;
  HWND heading_ = nullptr;  // lblText(3)
  std::array<HWND, 10> options_{};
  HWND shell_heading_ = nullptr;  // lblText(4)
  HWND shell_line_ = nullptr;     // lblText(5)
  HWND shell_text_ = nullptr;     // txtShell
  HWND select_shell_ = nullptr;
  bool loading_ = false;
};

}  // namespace kelvo
