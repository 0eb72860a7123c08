#include "ui/help.h"

#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "settings/settings_store.h"

namespace kelvo {

std::wstring WebManualAddress() {
  std::wstring address = ReadSetting(kWebAddress);
  if (address.empty()) address = kDefaultWebAddress;
  return L"http://" + address + L"/manual.html";
}

HelpShown OpenHelp() {
  const std::wstring folder = ProgramFolder();
  if (ShellOpen(folder + L"\\" + kHelpFileName, WindowStyle::Normal)) return HelpShown::HelpFile;
  std::wstring manual = folder + L"\\" + kLocalManualName;
  if (!FileExistsEx(manual)) {
    return ShellOpen(WebManualAddress(), WindowStyle::MaximizedWithFocus) ? HelpShown::WebManual
                                                                          : HelpShown::Nothing;
  }
  // The manual opens in the program the system has for web pages; without one, Explorer is
  // asked to open it (the path quoted: its name has a blank).
  if (ShellOpen(manual, WindowStyle::Normal)) return HelpShown::LocalManual;
  return StartCommandLine(L"explorer \"" + manual + L"\"", WindowStyle::MinimizedWithFocus) != 0
             ? HelpShown::LocalManual
             : HelpShown::Nothing;
}

}  // namespace kelvo
