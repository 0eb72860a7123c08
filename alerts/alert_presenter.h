#pragma once
// The one seam through which the program asks the user about a new startup entry. A scanner
// fills an alert request (through NewProgramAlert) and hands it to a presenter; the real
// presenter shows frmAlert modally and waits for Approve or Deny, a test presenter answers from
// a script.

#include <string>

namespace kelvo {

enum class AlertAnswer { Approve, Deny };

// What frmAlert shows, one member per label. The visible values start as "x", the hidden ones
// empty, as a freshly loaded window does.
struct AlertRequest {
  std::wstring Title = L"NEW PROGRAM ALERT";  // lblText(0), the heading
  std::wstring ItemName = L"x";               // lblText(1), after "Program Name:"
  std::wstring FilePath = L"x";               // lblText(4), the shown (possibly shortened) path
  std::wstring FilePathTip;                   // the tooltip of lblText(4): the whole path
  std::wstring Publisher = L"x";              // lblText(9), after "Provided by:"
  std::wstring ProgramDate = L"x";            // lblText(6), after "Program Date:"
  std::wstring SourceLocation;                // lblText(5), hidden
  std::wstring EntryName;                     // lblText(10), hidden
  std::wstring ServiceImagePath;              // lblText(11), hidden
  // The file whose icon is searched for (by ever shorter prefixes); empty when the entry's
  // file does not exist, in which case the icon box stays empty.
  std::wstring IconSource;
};

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows the request and returns the user's answer once one of the two buttons was pressed.
  virtual AlertAnswer Present(const AlertRequest& request) = 0;
};

}  // namespace kelvo
