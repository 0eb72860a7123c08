#include "guard/decision_record.h"

#include <cstdint>
#include <string>

#include "platform/platform_services.h"
#include "platform/text.h"
#include "trust/approval_list.h"

namespace kelvo {

namespace {

constexpr wchar_t kMessageTitle[] = L"Torvane Pro";

}  // namespace

void WarnUser(AlertPresenter* presenter, std::wstring_view text) {
  if (presenter != nullptr) {
    presenter->Warn(kMessageTitle, text);
  } else {
    ShowMessageBox(kMessageTitle, text, BoxKind::Warning);
  }
}

bool RecordDecision(AlertPresenter* presenter, std::wstring_view line, bool approving,
                    std::wstring_view title, std::wstring_view unchanged) {
  uint32_t error = 0;
  if (AppendApprovalLine(line, &error)) return true;
  // A text with a line break or another control character cannot be one line of the list.
  const std::wstring reason = HoldsControlCharacter(line)
                                  ? L"its text holds a line break or another control character"
                                  : SystemErrorText(error);
  std::wstring text = std::wstring(L"Your decision to ") + (approving ? L"allow" : L"block") +
                      L" \"" + std::wstring(title) + L"\" could not be saved, so nothing was changed";
  if (!approving) text += L" and " + std::wstring(unchanged);
  text += L".\n\nThe approval list " + ApprovalListPath() + L" could not be written: " + reason +
          L".\n\nTorvane Pro will ask about it again.";
  WarnUser(presenter, text);
  return false;
}

}  // namespace kelvo
