#include "guard/new_program_alert.h"

#include <utility>

#include "guard/decision_record.h"
#include "guard/locations.h"
#include "guard/quarantine.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text.h"
#include "trust/version_info.h"

namespace kelvo {

namespace {

constexpr size_t kTaskBytes = 300;
constexpr size_t kShortcutBytes = 500;
// The shortcut search skips the header and the start of the item list.
constexpr size_t kShortcutSkip = 199;
constexpr size_t kShownPathLimit = 55;

constexpr wchar_t kScreenSaverTitle[] = L"NEW SCREEN SAVER ALERT";

// The text from `start` up to `end`, zero bytes dropped, each remaining byte one character of
// the system code page.
std::wstring BytesToPath(std::string_view bytes, size_t start, size_t end) {
  std::string kept;
  for (size_t i = start; i < end; ++i) {
    if (bytes[i] != '\0') kept.push_back(bytes[i]);
  }
  return FromAnsi(kept);
}

bool ContainsFolder(const std::wstring& lowered_text, const std::wstring& folder) {
  return !folder.empty() && Contains(lowered_text, ToLower(folder));
}

}  // namespace

std::wstring ProgramNameFrom(const VersionRecord& record, std::wstring_view path) {
  std::wstring name = record.FileDescription;
  if (record.ProductName.size() >= name.size()) name = record.ProductName;
  name = Trim(name);
  if (name.empty()) name = record.InternalName;
  if (name.empty()) name = ReplaceAll(ToUpper(FileNameOf(path)), L".EXE", L"");
  const std::wstring& version =
      !record.FileVersion.empty() ? record.FileVersion : record.ProductVersion;
  return name + L" " + ReplaceAll(version, L",", L".");
}

std::wstring TaskProgramFromBytes(std::string_view bytes) {
  // A Unicode drive path, from the high byte of the drive letter on: 00 ':' 00 '\' 00.
  static constexpr char kDrive[] = {'\0', ':', '\0', '\\', '\0'};
  const size_t at = bytes.find(std::string_view(kDrive, sizeof kDrive));
  if (at == std::string_view::npos || at == 0) return {};
  const size_t start = at - 1;
  const size_t end = bytes.find(std::string_view("\0\0\0\0", 4), start);
  if (end == std::string_view::npos) return {};
  return BytesToPath(bytes, start, end);
}

std::wstring ShortcutTargetFromBytes(std::string_view bytes) {
  if (bytes.size() <= kShortcutSkip) return {};
  const std::string_view rest = bytes.substr(kShortcutSkip);
  const size_t at = rest.find(":\\");
  // The drive letter must lie inside the searched part.
  if (at == std::string_view::npos || at == 0) return {};
  const size_t start = at - 1;
  const size_t end = rest.find(std::string_view("\0\0", 2), start);
  if (end == std::string_view::npos) return {};
  return BytesToPath(rest, start, end);
}

std::wstring CutPathForDisplay(std::wstring_view path) {
  if (path.size() < kShownPathLimit) return std::wstring(path);
  return std::wstring(path.substr(0, kShownPathLimit)) + L" . . .";
}

std::wstring AbbreviateStartupPathForDisplay(std::wstring_view path) {
  std::wstring shown(path);
  if (shown.size() >= kShownPathLimit) {
    shown = ReplaceAll(shown, L"Start Menu\\Programs\\Startup\\", L" . . .\\");
  }
  if (shown.size() >= kShownPathLimit) {
    shown = ReplaceAll(shown, L"\\Documents and Settings", L"\\Doc . . .");
  }
  return CutPathForDisplay(shown);
}

std::wstring DeniedForm(std::wstring_view text) {
  std::wstring denied(text);
  for (int i = 0; i < 2; ++i) {
    if (StartsWith(denied, L"--")) denied.erase(0, 2);
  }
  if (!StartsWith(denied, L"-")) denied.insert(0, L"-");
  return denied;
}

NewProgramAlert::NewProgramAlert(GuardState& state) : state_(state) { Prepare(); }

void NewProgramAlert::Prepare() {
  std::wstring& path = state_.CurrentItemPath;
  path = ResolveCommandPath(path);
  request_.FilePath = path;
  request_.Publisher = L"Unknown";
  request_.ProgramDate = L"Unknown";
  // A missing file shows no icon at all (not even the generic one) and keeps the name "x".
  if (!FileExistsEx(path)) return;

  if (std::wstring date = FileDateText(path); !date.empty()) request_.ProgramDate = date;
  const VersionRecord record = GetVersionField(path, state_.LastVersionRecord);
  if (!Trim(record.CompanyName).empty()) request_.Publisher = record.CompanyName;
  request_.ItemName = ProgramNameFrom(record, path);
  named_ = true;

  // A task or a shortcut shows the icon of the program it starts; the recorded path stays the
  // task's or shortcut's own.
  const std::wstring saved = path;
  if (path.size() >= 4 && EndsWith(path, L".job")) {
    std::wstring program = TaskProgramFromBytes(ReadFileStart(path, kTaskBytes));
    if (FileExistsEx(program)) path = program;
  }
  if (path.size() >= 4 && EndsWith(path, L".lnk")) {
    std::wstring target = ShortcutTargetFromBytes(ReadFileStart(path, kShortcutBytes));
    if (FileExistsEx(target)) path = target;
  }
  request_.IconSource = path;
  path = saved;
}

void NewProgramAlert::ShowFilePath(PathDisplay display) {
  const std::wstring& path = state_.CurrentItemPath;
  switch (display) {
    case PathDisplay::Whole: request_.FilePath = path; break;
    case PathDisplay::Cut55: request_.FilePath = CutPathForDisplay(path); break;
    case PathDisplay::StartupFolder: request_.FilePath = AbbreviateStartupPathForDisplay(path); break;
  }
  request_.FilePathTip = path;
}

AlertAnswer NewProgramAlert::Show(AlertPresenter& presenter) {
  if (answered_) return answer_;
  answer_ = presenter.Present(request_);
  answered_ = true;
  presenter_ = &presenter;
  if (answer_ == AlertAnswer::Approve) {
    cmdApprove_Click();
  } else {
    cmdDeny_Click();
  }
  presenter_ = nullptr;
  return answer_;
}

void NewProgramAlert::NameIfUnnamed(std::wstring name) {
  if (!named_) SetProgramName(std::move(name));
}

void NewProgramAlert::SetProgramName(std::wstring name) {
  request_.ItemName = std::move(name);
  named_ = true;
}

void NewProgramAlert::Warn(const std::wstring& text) { WarnUser(presenter_, text); }

// What the messages call the entry: the file it runs, or the service's image text.
std::wstring NewProgramAlert::EntryTitle() const {
  if (!request_.ServiceImagePath.empty()) return request_.ServiceImagePath;
  return state_.CurrentItemPath.empty() ? request_.EntryName : state_.CurrentItemPath;
}

bool NewProgramAlert::Record(const std::wstring& line, bool approving) {
  return RecordDecision(presenter_, line, approving, EntryTitle());
}

void NewProgramAlert::NotCarriedOut(const std::wstring& reason) {
  Warn(L"Your decision to block \"" + EntryTitle() +
       L"\" was saved, but it could not be carried out: " + reason +
       L". It can still start.\n\nTorvane Pro will try again at its next check.");
}

void NewProgramAlert::cmdApprove_Click() {
  if (!request_.ServiceImagePath.empty()) {
    Record(L"Service: " + request_.ServiceImagePath, true);
  } else {
    Record(state_.CurrentItemPath, true);
  }
}

// Deny records first and acts after: an entry is disabled or moved only once its line is in
// the list, so that every change the guard makes is one the list knows about and can undo.
void NewProgramAlert::cmdDeny_Click() {
  const std::wstring tasks_folder = ToLower(GetWindowsDir() + L"\\Tasks");
  const std::wstring& location = request_.SourceLocation;
  const std::wstring& entry = request_.EntryName;
  const bool object_list = ListsComObjects(location);
  // The value's text up to its first NUL, leading blanks included; the read text drops them.
  const std::wstring stored_text = registry_.ReadStoredText(location, entry);
  const std::wstring current_text = TrimLeft(stored_text);

  // Disables a registry value: only the dashes change (and the screen saver's suffix); the value
  // keeps its type, its leading blanks and whatever it holds after its first NUL.
  const auto deny_value = [&](RegistryAccess& registry, const std::wstring& key,
                              const std::wstring& name, const std::wstring& stored,
                              const std::wstring& suffix) {
    const std::wstring text = TrimLeft(stored);
    const std::wstring denied = DeniedForm(text);
    if (!Record(denied, false)) return;
    const std::wstring blanks = stored.substr(0, stored.size() - text.size());
    if (!registry.WriteStringKeepingType(key, name, blanks + denied + suffix)) {
      NotCarriedOut(L"the registry value \"" + name + L"\" of " + key + L" could not be changed");
    }
  };

  if (!Contains(ToLower(request_.FilePath), tasks_folder) && !object_list &&
      !current_text.empty()) {
    const bool screen_saver =
        EndsWith(ToLower(DeniedForm(current_text)), L".scr") && request_.Title == kScreenSaverTitle;
    deny_value(registry_, location, entry, stored_text, screen_saver ? L"_kvdisabled" : L"");
    return;
  }

  if (entry.size() == 38 && object_list) {
    // The server key is written in the registry view in which the object is listed.
    RegistryAccess classes(ViewOfKeyPath(location));
    const std::wstring server = L"HKEY_CLASSES_ROOT\\CLSID\\" + entry + L"\\InprocServer32";
    deny_value(classes, server, L"@", classes.ReadStoredText(server, L""), L"");
    return;
  }

  if (!request_.ServiceImagePath.empty()) {
    Record(L"-Service: " + request_.ServiceImagePath, false);
    return;
  }

  const std::wstring lowered_entry = ToLower(entry);
  // The Startup folders are read only for the entries that can be files.
  const bool startup_file = ContainsFolder(lowered_entry, UserStartupFolder()) ||
                            ContainsFolder(lowered_entry, CommonStartupFolder());
  if (startup_file || Contains(lowered_entry, tasks_folder)) {
    if (!Record(L"-" + entry, false)) return;
    // The folder is made at every start; it may have gone since, or something else may stand
    // in its place.
    CreateQuarantineFolder();
    Quarantine quarantine;
    if (!FolderExists(quarantine.Folder())) {
      NotCarriedOut(L"the quarantine folder " + quarantine.Folder() + L" could not be made");
    } else if (!quarantine.MoveIn(entry)) {
      // The file leaves its folder only once its quarantine copy exists; the line makes the next
      // pass try the move again.
      NotCarriedOut(L"the file could not be moved into the quarantine folder " +
                    quarantine.Folder());
    }
  }
}

}  // namespace kelvo
