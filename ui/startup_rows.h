#pragma once
// The rows of the Startup List page, made from the approval list's lines, and the lines made
// back from the rows. No windows here: the page (startup_list_page.*) shows these rows; their
// status and type texts come from the string table.

#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

struct StartupRow {
  std::wstring name;    // first column
  std::wstring status;  // "Approved" or "Blocked"
  std::wstring type;    // "Program", "Toolbar", "Screen Saver", "Task", "Host", "Service"
  std::wstring tag;     // the text the row's list line is made from
  bool checked = false;
};

// The row of one approval-list line, or nothing for a line that makes none (blank, or a host or
// service line of 9 characters or fewer). File lines are resolved to the file they run, with
// the system and Windows directories tried for a bare name; the name comes from the file's
// version record, or from its quarantined copy when the file was moved into quarantine.
std::optional<StartupRow> RowForLine(std::wstring_view line);

// The type of a file row from its Tag and its name (every test without regard to case).
std::wstring FileRowType(std::wstring_view tag, std::wstring_view name);

// The list line a row writes: a ticked row its Tag without a leading "-", an unticked row its
// Tag with one.
std::wstring LineForRow(std::wstring_view tag, bool checked);

// The file whose icon a row shows: the Tag when it names a file, else the quarantined copy of
// the file it names.
std::wstring RowIconSource(std::wstring tag);

// The path of a service's file from a service row's Tag: "Service: " removed, the system-path
// notations expanded, trimmed. A blocking Tag keeps its leading "-".
std::wstring FixService(std::wstring_view tag);

// Whether the row menu offers the Properties sheet: for an existing file (never a host row),
// or for a service row whose file exists.
bool PropertiesAvailable(std::wstring_view tag);
// The file whose Properties sheet the row menu shows.
std::wstring PropertiesPath(std::wstring_view tag);

}  // namespace kelvo
