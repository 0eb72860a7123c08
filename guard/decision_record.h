#pragma once
// How an alert's decision is kept: its line goes into the approval list before anything is
// changed, so that every change the guard makes is one the list knows about. A decision whose
// line cannot be written changes nothing, and the user is told so.

#include <string_view>

#include "guard/alert_presenter.h"

namespace kelvo {

// Shows `text` as a warning titled "Torvane Pro": through `presenter` while one is answering
// alerts, else in a message box.
void WarnUser(AlertPresenter* presenter, std::wstring_view text);

// Appends the decision's `line` to the approval list; true when it is written. Otherwise the
// caller must change nothing: the user is warned that the decision to allow (`approving`) or
// block `title` could not be saved, with the system's reason, and false is returned.
bool RecordDecision(AlertPresenter* presenter, std::wstring_view line, bool approving,
                    std::wstring_view title);

// Appends the `line` of a block that is carried out whether or not its line can be saved: a
// block that needs no record to hold (a hosts line commented out is never asked about again)
// is not given up for a list that cannot be written. When the line cannot be saved the user is
// told that `title` is blocked but missing from the list.
void RecordCarriedOutBlock(AlertPresenter* presenter, std::wstring_view line,
                           std::wstring_view title);

}  // namespace kelvo
