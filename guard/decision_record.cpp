/*
 * Writes an alert's decision line to the approval list and turns a failed write into a warning for
 * the user. Both record functions call AppendApprovalLine once, and only a failure goes on to
 * build a message. The message names the entry by its title, and NotWritten adds the list's path
 * and a reason. WarnUser sends every warning through the presenter when one is given, so a test
 * presenter sees the same text the user would.
 */
#include "guard/decision_record.h"

#include <cstdint>
#include <string>

#include "platform/platform_services.h"
#include "platform/text.h"
#include "trust/approval_list.h"

namespace kelvo {

namespace {

// The title of every warning built in this file, whether the presenter or a plain message box
// shows it.
constexpr wchar_t kMessageTitle[] = L"Torvane Pro";

// Why `line` could not be appended, and where: for the end of a warning.
std::wstring NotWritten(std::wstring_view line, uint32_t error) {
  // A text with a line break or another control character cannot be one line of the list.
  const std::wstring reason = HoldsControlCharacter(line)
                                  ? L"its text holds a line break or another control character"
                                  : SystemErrorText(error);
  // The reason is either the control-character text or the system's text for `error`, never both.
  return L"The approval list " + ApprovalListPath() + L" could not be written: " + reason + L".";
}

}  // namespace

void WarnUser(AlertPresenter* presenter, std::wstring_view text) {
  if (presenter != nullptr) {
    presenter->Warn(kMessageTitle, text);
  } else {
    ShowMessageBox(kMessageTitle, text, BoxKind::Warning);
  }
}

bool RecordDecision(AlertPresenter* presenter, std::wstring_view line, bool approving,
                    std::wstring_view title) {
  uint32_t error = 0;
  if (AppendApprovalLine(line, &error)) return true;
  // A failed block adds that the entry can still start, because the caller changes nothing when
  // false comes back.
  WarnUser(presenter, std::wstring(L"Your decision to ") + (approving ? L"allow" : L"block") +
                          L" \"" + std::wstring(title) + L"\" could not be saved, so nothing was " +
                          L"changed" + (approving ? L"" : L" and it can still start") + L".\n\n" +
                          NotWritten(line, error) + L"\n\nTorvane Pro will ask about it again.");
  return false;
}

void RecordCarriedOutBlock(AlertPresenter* presenter, std::wstring_view line,
                           std::wstring_view title) {
  uint32_t error = 0;
  // Nothing is returned: the caller carries out the block either way, so a failed write only
  // warns.
  if (AppendApprovalLine(line, &error)) return;
  WarnUser(presenter, L"\"" + std::wstring(title) + L"\" is blocked, but your decision could not " +
                          L"be saved, so the startup list will not show it.\n\n" +
                          NotWritten(line, error));
}

}  // namespace kelvo
