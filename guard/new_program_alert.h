#pragma once
// The new-program alert (frmAlert): one request about one startup entry. Constructing it is
// loading the window: the preparation resolves GuardState::CurrentItemPath and fills the program
// name, publisher, date and icon source from the file. The scanner then completes the request,
// chooses how the path is shown and calls Show, which asks through a presenter and carries out
// the answer (cmdApprove appends the approval line; cmdDeny disables the entry and appends the
// blocking line).
//
//   state.CurrentItemPath = command;
//   NewProgramAlert alert(state);
//   alert.NameIfUnnamed(value_name);
//   alert.Request().EntryName = value_name;
//   alert.Request().SourceLocation = key_path;
//   alert.ShowFilePath(PathDisplay::Cut55);
//   alert.Show(presenter);

#include <string>
#include <string_view>

#include "guard/alert_presenter.h"
#include "guard/guard_state.h"
#include "platform/registry_access.h"
#include "trust/version_record.h"

namespace kelvo {

// How the path label shows CurrentItemPath; its tooltip always holds the whole path.
enum class PathDisplay {
  Whole,          // services: not shortened
  Cut55,          // registry values, COM objects, tasks
  StartupFolder,  // Startup folder files: the two folder abbreviations, then the cut
};

class NewProgramAlert {
 public:
  // Loads the alert: runs the preparation on state.CurrentItemPath.
  explicit NewProgramAlert(GuardState& state);
  NewProgramAlert(const NewProgramAlert&) = delete;
  NewProgramAlert& operator=(const NewProgramAlert&) = delete;

  // The fields of the request, for the scanner to complete before Show.
  AlertRequest& Request() { return request_; }
  const AlertRequest& Request() const { return request_; }

  // The program name: `name` (the scanner's own name for the entry) when neither the file nor
  // the scanner has given one, so that a missing file does not show the placeholder "x".
  void NameIfUnnamed(std::wstring name);
  // The program name := `name`, whatever the file gave.
  void SetProgramName(std::wstring name);

  // The path label := CurrentItemPath shown by `display`; its tooltip := the whole path.
  void ShowFilePath(PathDisplay display);

  // Presents the request, waits for the answer and carries it out (cmdApprove_Click or
  // cmdDeny_Click). An alert answers once; later calls return the first answer and do nothing.
  AlertAnswer Show(AlertPresenter& presenter);

  // The two buttons' actions, for callers that obtained the answer themselves. An answer that
  // cannot be recorded, or a Deny that cannot be carried out, is reported in a message box
  // (through the presenter while Show runs).
  void cmdApprove_Click();
  void cmdDeny_Click();

 private:
  void Prepare();
  // Appends the decision's line; when it cannot be written the user is told, and false returned.
  bool Record(const std::wstring& line, bool approving);
  void NotCarriedOut(const std::wstring& reason);
  void Warn(const std::wstring& text);
  std::wstring EntryTitle() const;

  GuardState& state_;
  RegistryAccess registry_;  // the window's own accessor; Deny reads and writes with it
  AlertRequest request_;
  bool named_ = false;  // the program name came from the file or the scanner
  AlertPresenter* presenter_ = nullptr;  // the one answering, while Show runs
  bool answered_ = false;
  AlertAnswer answer_ = AlertAnswer::Approve;
};

// --- The rules the alert is made of, each usable on its own ---

// The program name from a version record: the longer of FileDescription and ProductName (a tie
// goes to ProductName), trimmed, else InternalName, else the upper-cased file name without
// ".EXE"; then a blank and the version with "," turned into ".".
std::wstring ProgramNameFrom(const VersionRecord& record, std::wstring_view path);

// The program a task file runs, found in its first bytes (a Unicode drive path), or empty.
std::wstring TaskProgramFromBytes(std::string_view first_bytes);
// The target of a shortcut, found in its first bytes (an ANSI drive path after byte 200), or
// empty.
std::wstring ShortcutTargetFromBytes(std::string_view first_bytes);

// Shown-path rules: cut to 55 characters plus " . . ." from 55 characters on; the Startup
// folder form abbreviates "Start Menu\Programs\Startup\" and "\Documents and Settings" first,
// each only while the text is that long.
std::wstring CutPathForDisplay(std::wstring_view path);
std::wstring AbbreviateStartupPathForDisplay(std::wstring_view path);

// The denied form of a registry or COM text: "--" removed twice from the front, then "-" put in
// front unless there is one already.
std::wstring DeniedForm(std::wstring_view text);

}  // namespace kelvo
