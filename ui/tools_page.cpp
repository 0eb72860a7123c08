/*
 * Drives the five rows of the Tools page, each a button with a description beside it. A button's
 * identifier minus first_id_ is its Row. Click dispatches on that offset, and ShowStartState reads
 * the Winlogon shell values and hides rows whose tools are missing. The protection state has no
 * field of its own: the Enable button's caption holds it, set by SetProtectionStatus and read back
 * by Enable_Click. Layout and NeededWidth measure the texts in the fonts they are given and stack
 * the rows top to bottom.
 */
#include "ui/tools_page.h"

#include <algorithm>
#include <string>

#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "settings/settings_store.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo {

namespace {

using widgets::ResourceText;
using widgets::Scale;

// The rows' buttons and descriptions as they show while the protection is on.
constexpr UINT kCaptions[5] = {IDS_DISABLE_PROTECTION, IDS_ADD_REMOVE_PROGRAMS,
                               IDS_SERVICES_MANAGER, IDS_EDIT_HOSTS, IDS_CREATE_CHECKPOINT};
// Indexed by Row. SetProtectionStatus replaces the first entry with the text for the current
// state.
constexpr UINT kDescriptions[5] = {IDS_PROTECTING_TEXT, IDS_ADD_REMOVE_TEXT, IDS_SERVICES_TEXT,
                                   IDS_EDIT_HOSTS_TEXT, IDS_CREATE_CHECKPOINT_TEXT};

std::wstring ServicesConsole() { return GetSystemDir() + L"\\services.msc"; }
std::wstring SystemHosts() { return GetSystemDir() + L"\\drivers\\etc\\hosts"; }
std::wstring WindowsHosts() { return GetWindowsDir() + L"\\hosts"; }

}  // namespace

// Controls start visible at zero size; Layout gives them their place and font.
ToolsPage::ToolsPage(HWND frame, int first_id) : first_id_(first_id) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (int row = 0; row < 5; ++row) {
    buttons_[row] = ::CreateWindowExW(
        0, L"BUTTON", ResourceText(kCaptions[row]).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
        0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_id_ + row)), instance,
        nullptr);
    descriptions_[row] = ::CreateWindowExW(
        0, L"STATIC", ResourceText(kDescriptions[row]).c_str(),
        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, frame, nullptr, instance,
        nullptr);
  }
}

void ToolsPage::ShowStartState() {
  const RegistryAccess registry;
  // Protection counts as on when either the user's or the machine's Winlogon Shell value contains
  // Kelvo.exe.
  SetProtectionStatus(
      Contains(registry.ReadString(kUserWinlogonKey, kShellValue), L"Kelvo.exe") ||
      Contains(registry.ReadString(kMachineWinlogonKey, kShellValue), L"Kelvo.exe"));
  std::wstring console = ServicesConsole();
  const bool services = FileExistsEx(console);
  std::wstring system_hosts = SystemHosts();
  std::wstring windows_hosts = WindowsHosts();
  // Either hosts file is enough to show the row; Click prefers the system one.
  const bool hosts = FileExistsEx(windows_hosts) || FileExistsEx(system_hosts);
  for (HWND control : {buttons_[kServices], descriptions_[kServices]}) {
    ::ShowWindow(control, services ? SW_SHOW : SW_HIDE);
  }
  for (HWND control : {buttons_[kHosts], descriptions_[kHosts]}) {
    ::ShowWindow(control, hosts ? SW_SHOW : SW_HIDE);
  }
}

void ToolsPage::SetProtectionStatus(bool protecting) {
  ::SetWindowTextW(buttons_[kEnable],
                   ResourceText(protecting ? IDS_DISABLE_PROTECTION : IDS_ENABLE_PROTECTION).c_str());
  ::SetWindowTextW(descriptions_[kEnable],
                   ResourceText(protecting ? IDS_PROTECTING_TEXT : IDS_DISABLED_TEXT).c_str());
}

void ToolsPage::Click(int id, const std::function<bool()>& create_checkpoint) {
  // An identifier outside the five rows falls to default and does nothing.
  switch (id - first_id_) {
    case kEnable:
      Enable_Click();
      break;
    case kAddRemove:
      StartCommandLine(L"rundll32.exe shell32.dll,Control_RunDLL appwiz.cpl",
                       WindowStyle::MinimizedWithFocus);
      break;
    case kServices: {
      std::wstring console = ServicesConsole();
      // The console is checked again at click time, because the file can disappear after
      // ShowStartState showed the row.
      if (FileExistsEx(console)) {
        StartCommandLine(L"mmc.exe " + console, WindowStyle::MaximizedWithFocus);
      }
      break;
    }
    case kHosts: {
      std::wstring system_hosts = SystemHosts();
      std::wstring windows_hosts = WindowsHosts();
      if (FileExistsEx(system_hosts)) {
        StartCommandLine(L"notepad.exe " + system_hosts, WindowStyle::MaximizedWithFocus);
      } else if (FileExistsEx(windows_hosts)) {
        StartCommandLine(L"notepad.exe " + windows_hosts, WindowStyle::MaximizedWithFocus);
      }
      break;
    }
    case kCheckpoint: {
      const bool created = create_checkpoint();
      ShowMessageBox(ResourceText(IDS_PRODUCT_NAME),
                     ResourceText(created ? IDS_CHECKPOINT_CREATED : IDS_CHECKPOINT_FAILED),
                     BoxKind::Information);
      break;
    }
    default:
      break;
  }
}

void ToolsPage::Enable_Click() {
  // The caption tells the state: anything but "Enable" means the protection is on.
  if (widgets::WindowTextOf(buttons_[kEnable]) != ResourceText(IDS_ENABLE_PROTECTION)) {
    // Turning protection off writes the Explorer shell under the user's key only. A machine value
    // naming Kelvo.exe is left in place, so ShowStartState would still report protection on.
    RegistryAccess().WriteString(kUserWinlogonKey, kShellValue, kExplorerShell);
    RemoveSetupRunValue();
    SetProtectionStatus(false);
  } else {
    RegisterAsShell();
    RegisterSetupRunValue();
    SetProtectionStatus(true);
  }
}

// The Enable row is measured in bold, and its other caption is measured too, so the button fits
// both states. Example at 96 DPI: a widest caption of 150 pixels gives max(190, 150 + 28) = 190.
int ToolsPage::ButtonWidth(HFONT normal, HFONT bold, int dpi) const {
  int widest = 0;
  for (int row = 0; row < 5; ++row) {
    widest = std::max<int>(widest, widgets::MeasureText(row == kEnable ? bold : normal,
                                                        ResourceText(kCaptions[row])).cx);
  }
  widest = std::max<int>(widest,
                         widgets::MeasureText(bold, ResourceText(IDS_ENABLE_PROTECTION)).cx);
  return std::max<int>(Scale(190, dpi), widest + Scale(28, dpi));
}

int ToolsPage::NeededWidth(HFONT normal, HFONT bold, int dpi) const {
  // The button, the 14-pixel gap and at least 230 pixels of description, all scaled.
  return ButtonWidth(normal, bold, dpi) + Scale(14, dpi) + Scale(230, dpi);
}

SIZE ToolsPage::Layout(int width, HFONT normal, HFONT bold, int dpi) {
  const int button_width = ButtonWidth(normal, bold, dpi);
  const int text_left = button_width + Scale(14, dpi);
  const int text_width = width - text_left;
  // At least 32 scaled pixels, or the bold text height plus 14 when the font is taller.
  const int button_height = std::max<int>(Scale(32, dpi), widgets::MeasureText(bold, L"Ag").cy + Scale(14, dpi));
  int y = Scale(6, dpi);
  for (int row = 0; row < 5; ++row) {
    // Fonts and positions are set without redrawing, so the caller has to repaint the frame.
    const HFONT font = row == kEnable ? bold : normal;
    ::SendMessageW(buttons_[row], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(descriptions_[row], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The description wraps beside its button; both texts of the Enable row must fit.
    int text_height =
        widgets::MeasureWrappedHeight(font, widgets::WindowTextOf(descriptions_[row]), text_width);
    // Both descriptions of the Enable row are measured, so toggling the protection needs no new
    // layout.
    if (row == kEnable) {
      for (const UINT text : {IDS_PROTECTING_TEXT, IDS_DISABLED_TEXT}) {
        text_height = std::max<int>(
            text_height, widgets::MeasureWrappedHeight(font, ResourceText(text), text_width));
      }
    }
    ::MoveWindow(buttons_[row], 0, y, button_width, button_height, FALSE);
    ::MoveWindow(descriptions_[row], text_left, y + Scale(2, dpi), text_width, text_height, FALSE);
    // Example: a 32-pixel button beside 45 pixels of text moves the next row down by 45 + 18 = 63
    // pixels.
    y += std::max<int>(button_height, text_height) + Scale(18, dpi);
  }
  // The height is the bottom of the last row's gap, which is the room the page needs.
  return SIZE{width, y};
}

}  // namespace kelvo
