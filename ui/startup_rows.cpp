/*
 * Turns approval-list lines into Startup List rows and turns rows back into lines. RowForLine
 * classifies a line and builds a row by its form. A program line is resolved to a file whose
 * version record names the row. Host and service rows carry their text in a Tag prefixed "Host: "
 * or "Service: ", with a "-" in front when blocked. LineForRow turns the check state into that
 * leading dash, and the Properties helpers strip the service prefix to reach a file.
 */
#include "ui/startup_rows.h"

#include "guard/quarantine.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "trust/approval_list.h"
#include "trust/version_info.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo {

namespace {

// The quarantined copy of the file that lay at `path`: the copy the quarantine recorded for
// that place, else a copy of the same name.
std::wstring QuarantinedCopy(const std::wstring& path) {
  const Quarantine quarantine;
  std::wstring copy = quarantine.Find(path);
  // Falls back to a copy of the same file name when the quarantine holds no record for this exact
  // path.
  if (copy.empty()) copy = QuarantineFolderPath() + FileNameOf(path);
  return copy;
}

std::wstring StatusText(bool blocked) {
  return widgets::ResourceText(blocked ? IDS_STATUS_BLOCKED : IDS_STATUS_APPROVED);
}

// FileDescription, else ProductName, else InternalName (each trimmed), else the file's name.
std::wstring NameFromVersion(const std::wstring& path) {
  VersionRecord record;
  const VersionRecord& found = GetVersionField(path, record);
  for (const std::wstring* text : {&found.FileDescription, &found.ProductName, &found.InternalName}) {
    std::wstring trimmed = Trim(*text);
    if (!trimmed.empty()) return trimmed;
  }
  return FileNameOf(path);
}

StartupRow FileRow(std::wstring_view line) {
  StartupRow row;
  const bool blocked = StartsWith(line, L"-");
  std::wstring command(line);
  const std::wstring resolved = ResolveCommandPath(command);
  // Blocked is read from the raw line, while the Tag drops the dash so that it names the file
  // itself.
  std::wstring tag = StartsWith(resolved, L"-") ? resolved.substr(1) : resolved;
  // A bare name is looked for in the system directory, then in the Windows directory.
  for (const std::wstring& folder : {GetSystemDir(), GetWindowsDir()}) {
    // The loop stops as soon as the Tag exists, so a file found in the system directory is not
    // replaced by one in the Windows directory. A name found in neither stays bare. Example:
    // "notepad.exe" becomes the system directory path when the file is there.
    if (FileExistsEx(tag)) break;
    std::wstring candidate = folder + L"\\" + tag;
    if (FileExistsEx(candidate)) tag = candidate;
  }
  // A file that Deny moved into quarantine still gives its name from the copy there.
  std::wstring source = tag;
  // Only the name is read from the quarantined copy. The Tag keeps the original path, so the line
  // written back is unchanged.
  if (!FileExistsEx(source)) source = QuarantinedCopy(tag);
  row.name = NameFromVersion(source);
  row.tag = tag;
  row.checked = !blocked;
  row.status = StatusText(blocked);
  row.type = FileRowType(row.tag, row.name);
  return row;
}

StartupRow HostRow(const ClassifiedLine& entry) {
  StartupRow row;
  row.name = entry.text;
  // The prefix lets LineForRow rebuild a host line and lets PropertiesAvailable refuse the row.
  row.tag = (entry.blocked ? L"-Host: " : L"Host: ") + entry.text;
  row.checked = !entry.blocked;
  row.status = StatusText(entry.blocked);
  row.type = widgets::ResourceText(IDS_TYPE_HOST);
  return row;
}

StartupRow ServiceRow(const ClassifiedLine& entry) {
  StartupRow row;
  std::wstring file = entry.text;
  if (!FileExistsEx(file)) ExpandSystemPath(file);
  ResolveCommandPath(file);
  row.name = NameFromVersion(file);
  // The Tag keeps the line's text, not the resolved file, so the line written back is unchanged.
  row.tag = (entry.blocked ? L"-Service: " : L"Service: ") + entry.text;
  row.checked = !entry.blocked;
  row.status = StatusText(entry.blocked);
  row.type = widgets::ResourceText(IDS_TYPE_SERVICE);
  return row;
}

}  // namespace

std::optional<StartupRow> RowForLine(std::wstring_view line) {
  const ClassifiedLine entry = ClassifyApprovalLine(line);
  switch (entry.form) {
    case EntryForm::Program: return FileRow(line);
    case EntryForm::Host: return HostRow(entry);
    case EntryForm::Service: return ServiceRow(entry);
    case EntryForm::None: break;
  }
  return std::nullopt;
}

std::wstring FileRowType(std::wstring_view tag, std::wstring_view name) {
  const std::wstring t = ToLower(tag);
  const std::wstring n = ToLower(name);
  // A library is a .ocx or .dll path with no .exe in it. Example: C:\x\searchhelp.dll is a library
  // and contains "search", so it is a Toolbar. Note that "bar" also matches any "toolbar" in the
  // Tag.
  const bool library = !Contains(t, L".exe") && (Contains(t, L".ocx") || Contains(t, L".dll"));
  const bool looks_like_bar = Contains(n, L"bho") || Contains(n, L"helper") ||
                              Contains(n, L"toolbar") || Contains(t, L"plugin") ||
                              Contains(t, L"search") || Contains(t, L"bar");
  UINT type = IDS_TYPE_PROGRAM;
  // The tests run in order: a library that looks like a bar wins over .scr, and .scr wins over a
  // tasks folder.
  if (library && looks_like_bar) {
    type = IDS_TYPE_TOOLBAR;
  } else if (Contains(t, L".scr")) {
    type = IDS_TYPE_SCREEN_SAVER;
  } else if (Contains(t, L"\\tasks\\")) {
    type = IDS_TYPE_TASK;
  }
  return widgets::ResourceText(type);
}

std::wstring LineForRow(std::wstring_view tag, bool checked) {
  const bool dashed = StartsWith(tag, L"-");
  // Examples: "-Host: x" ticked gives "Host: x", and "C:\a.exe" unticked gives "-C:\a.exe"; the
  // dash is never doubled.
  if (checked) return std::wstring(dashed ? tag.substr(1) : tag);
  return dashed ? std::wstring(tag) : L"-" + std::wstring(tag);
}

std::wstring RowIconSource(std::wstring tag) {
  if (FileExistsEx(tag)) return tag;
  return QuarantinedCopy(tag);
}

std::wstring FixService(std::wstring_view tag) {
  // Every occurrence of "Service: " is removed, not only the first.
  std::wstring path = ReplaceAll(tag, L"Service: ", L"");
  ExpandSystemPath(path);
  return Trim(path);
}

bool PropertiesAvailable(std::wstring_view tag) {
  std::wstring file(tag);
  // A host Tag is refused even when it names an existing path.
  if (FileExistsEx(file) && !Contains(file, L"Host:")) return true;
  std::wstring expanded(tag);
  ExpandSystemPath(expanded);
  if (!Contains(expanded, L"Service:")) return false;
  std::wstring service_file = FixService(expanded);
  return FileExistsEx(service_file);
}

std::wstring PropertiesPath(std::wstring_view tag) {
  return Contains(tag, L"Service: ") ? FixService(tag) : std::wstring(tag);
}

}  // namespace kelvo
