#pragma once
// The one seam through which the program asks the user. A scanner fills an alert request and
// hands it to a presenter: a new startup entry (through NewProgramAlert), a new hosts line, or
// a changed start page. The real presenter shows frmAlert, frmAlertHosts or frmAlertHomepage
// modally and waits for one of its buttons; a test presenter answers from a script.

#include <string>
#include <string_view>

#include "platform/platform_services.h"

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

// What frmAlertHosts shows: one active line of the hosts file, as read, and the file's path.
struct HostsAlertRequest {
  std::wstring HostEntry;
  std::wstring HostLocation;
};

// frmAlertHomepage shows one of two layouts: the browser's start page against the recorded
// homepage, or, while no homepage has been recorded yet, the start page with an address box in
// which the user may type another one.
enum class HomepageLayout { Comparison, FirstRun };

struct HomepageAlertRequest {
  HomepageLayout Layout = HomepageLayout::Comparison;
  std::wstring StartPage;      // lblText(1): the browser's start page
  std::wstring HomepageData;   // lblText(4): the recorded homepage (shown in the comparison)
};

enum class HomepageChoice {
  KeepCurrent,  // cmdApprove, "&Keep Current Homepage"
  UseNew,       // cmdDeny, "&Use New Homepage"
};

struct HomepageAnswer {
  HomepageChoice Choice = HomepageChoice::KeepCurrent;
  std::wstring TypedAddress;  // the text of txtURL when the button was pressed
};

// The address box rule: "Use New Homepage" is enabled while the typed text contains a "." and
// has more than 4 characters.
inline bool IsUsableHomepageAddress(std::wstring_view text) {
  return text.find(L'.') != std::wstring_view::npos && text.size() > 4;
}

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Each shows its request and returns the user's answer once one of the window's buttons was
  // pressed.
  virtual AlertAnswer Present(const AlertRequest& request) = 0;
  virtual AlertAnswer PresentHostEntry(const HostsAlertRequest& request) = 0;
  virtual HomepageAnswer PresentHomepage(const HomepageAlertRequest& request) = 0;
  // Tells the user that an answer could not be carried out as given: a warning message box with
  // one OK button (test presenters record it instead).
  virtual void Warn(std::wstring_view title, std::wstring_view text) {
    ShowMessageBox(title, text, BoxKind::Warning);
  }
};

}  // namespace kelvo
