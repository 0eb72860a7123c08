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
  // The manual opens in the program the system has for web pages; handing the path to
  // "explorer" unquoted would break at the blank in its name.
  return ShellOpen(manual, WindowStyle::Normal) ? HelpShown::LocalManual : HelpShown::Nothing;
}

}  // namespace kelvo
