#pragma once
// frmAbout: "About Torvane Pro", a fixed dialog-style window without title-bar buttons, out of
// the taskbar, centred on the screen: a banner, the product's name, "Version 1.0", a separator
// line and OK, which closes it.

#include <windows.h>

namespace kelvo {

// Shows the box modally to `owner` (disabled meanwhile) until OK, Enter or Escape closes it.
void ShowAboutBox(HWND owner);

}  // namespace kelvo
