#include "ui/tools_page.h"

#include <algorithm>
#include <string>

#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "settings/settings_store.h"
#include "ui/widgets/dpi.h"

namespace kelvo {

namespace {

using widgets::Scale;

constexpr wchar_t kProtectingCaption[] = L"&Disable Torvane Pro";
constexpr wchar_t kDisabledCaption[] = L"&Enable Torvane Pro";
constexpr wchar_t kProtectingText[] = L"Torvane Pro is protecting your system from harmful files.";
constexpr wchar_t kDisabledText[] = L"Torvane Pro has been disabled.  Your system is not protected.";

constexpr const wchar_t* kCaptions[5] = {kProtectingCaption, L"Add / &Remove Programs",
                                         L"Launch Ser&vices Manager", L"Edit Hosts &File",
                                         L"Create System &Checkpoint"};
constexpr const wchar_t* kDescriptions[5] = {
    kProtectingText, L"Easily add, change, or remove programs from this computer.",
    L"Manage service applications for local and remote computers.",
    L"Add or remove blocked addresses in your Windows Hosts file.",
    L"Create a system restore checkpoint."};

std::wstring ServicesConsole() { return GetSystemDir() + L"\\services.msc"; }
std::wstring SystemHosts() { return GetSystemDir() + L"\\drivers\\etc\\hosts"; }
std::wstring WindowsHosts() { return GetWindowsDir() + L"\\hosts"; }

std::wstring TextOf(HWND control) {
  wchar_t text[128] = {};
  ::GetWindowTextW(control, text, 128);
  return text;
}

}  // namespace

ToolsPage::ToolsPage(HWND frame, int first_id) : first_id_(first_id) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (int row = 0; row < 5; ++row) {
    buttons_[row] = ::CreateWindowExW(
        0, L"BUTTON", kCaptions[row], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
        0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_id_ + row)), instance,
        nullptr);
    descriptions_[row] = ::CreateWindowExW(0, L"STATIC", kDescriptions[row],
                                           WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                                           0, 0, frame, nullptr, instance, nullptr);
  }
}

void ToolsPage::ShowStartState() {
  const RegistryAccess registry;
  SetProtectionStatus(
      Contains(registry.ReadString(kUserWinlogonKey, kShellValue), L"Kelvo.exe") ||
      Contains(registry.ReadString(kMachineWinlogonKey, kShellValue), L"Kelvo.exe"));
  std::wstring console = ServicesConsole();
  const bool services = FileExistsEx(console);
  std::wstring system_hosts = SystemHosts();
  std::wstring windows_hosts = WindowsHosts();
  const bool hosts = FileExistsEx(windows_hosts) || FileExistsEx(system_hosts);
  for (HWND control : {buttons_[kServices], descriptions_[kServices]}) {
    ::ShowWindow(control, services ? SW_SHOW : SW_HIDE);
  }
  for (HWND control : {buttons_[kHosts], descriptions_[kHosts]}) {
    ::ShowWindow(control, hosts ? SW_SHOW : SW_HIDE);
  }
}

void ToolsPage::SetProtectionStatus(bool protecting) {
  ::SetWindowTextW(buttons_[kEnable], protecting ? kProtectingCaption : kDisabledCaption);
  ::SetWindowTextW(descriptions_[kEnable], protecting ? kProtectingText : kDisabledText);
}

void ToolsPage::Click(int id, const std::function<bool()>& create_checkpoint) {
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
      ShowMessageBox(L"Torvane Pro",
                     created ? L"System checkpoint created."
                             : L"A system checkpoint could not be created: System Restore may not "
                               L"be enabled or your hard drive could be low on space.",
                     BoxKind::Information);
      break;
    }
    default:
      break;
  }
}

void ToolsPage::Enable_Click() {
  // The caption tells the state: anything but "Enable" means the protection is on.
  if (TextOf(buttons_[kEnable]) != kDisabledCaption) {
    RegistryAccess().WriteString(kUserWinlogonKey, kShellValue, kExplorerShell);
    RemoveSetupRunValue();
    SetProtectionStatus(false);
  } else {
    RegisterAsShell();
    RegisterSetupRunValue();
    SetProtectionStatus(true);
  }
}

int ToolsPage::ButtonWidth(HFONT normal, HFONT bold, int dpi) const {
  int widest = 0;
  for (int row = 0; row < 5; ++row) {
    widest = std::max<int>(widest, widgets::MeasureText(row == kEnable ? bold : normal,
                                                        kCaptions[row]).cx);
  }
  widest = std::max<int>(widest, widgets::MeasureText(bold, kDisabledCaption).cx);
  return std::max<int>(Scale(190, dpi), widest + Scale(28, dpi));
}

int ToolsPage::NeededWidth(HFONT normal, HFONT bold, int dpi) const {
  return ButtonWidth(normal, bold, dpi) + Scale(14, dpi) + Scale(230, dpi);
}

SIZE ToolsPage::Layout(int width, HFONT normal, HFONT bold, int dpi) {
  const int button_width = ButtonWidth(normal, bold, dpi);
  const int text_left = button_width + Scale(14, dpi);
  const int text_width = width - text_left;
  const int button_height = std::max<int>(Scale(32, dpi), widgets::MeasureText(bold, L"Ag").cy + Scale(14, dpi));
  int y = Scale(6, dpi);
  for (int row = 0; row < 5; ++row) {
    const HFONT font = row == kEnable ? bold : normal;
    ::SendMessageW(buttons_[row], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(descriptions_[row], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The description wraps beside its button; both texts of the Enable row must fit.
    int text_height = widgets::MeasureWrappedHeight(font, TextOf(descriptions_[row]), text_width);
    if (row == kEnable) {
      text_height = std::max<int>({text_height,
                              widgets::MeasureWrappedHeight(font, kProtectingText, text_width),
                              widgets::MeasureWrappedHeight(font, kDisabledText, text_width)});
    }
    ::MoveWindow(buttons_[row], 0, y, button_width, button_height, FALSE);
    ::MoveWindow(descriptions_[row], text_left, y + Scale(2, dpi), text_width, text_height, FALSE);
    y += std::max<int>(button_height, text_height) + Scale(18, dpi);
  }
  return SIZE{width, y};
}

}  // namespace kelvo
