#pragma once
// Guards the hosts file: every active line that the approval list does not know is shown in
// frmAlertHosts; each decision is appended to the list before the next line is tested, and at
// the end of the run the lines denied in this run are commented out.

#include <string>
#include <string_view>
#include <vector>

#include "guard/guard_state.h"

namespace kelvo {

// Checks every active line of the hosts file, then writes the file back with the denied lines
// commented out and CR LF after every line. The new content goes to the ".tmp" companion and
// replaces the hosts file in one step, so the hosts file is never lost or half written; when it
// cannot be replaced, it keeps its old content. Does nothing in restore mode.
void GuardHostsFile(GuardContext& context);

// --- The rules of the guard, each usable on its own ---

// The system's hosts file (drivers\etc under the system directory), else the one in the
// Windows directory; empty when neither exists.
std::wstring FindHostsFile();

// Not empty after trimming spaces, and not a comment: a tab in front keeps a "#" from making the
// line a comment.
bool IsActiveHostsLine(std::wstring_view line);

// A line that only names this computer: it contains " localhost" and every host name on it (the
// fields after the address, up to a "#") begins with "localhost". Such lines raise no alert.
bool IsLocalhostLine(std::wstring_view line);

// True when a non-empty line of the approval list as it is now, trimmed and lower-cased, contains
// the hosts line trimmed and lower-cased. Without a list nothing is known.
bool IsKnownHostsLine(std::wstring_view line);

// The hosts file's new content: every line followed by CR LF, and "#" put in front of each line
// that is not a comment and contains (exact case) a denied text of 5 characters or more.
// `denied` holds DeniedHosts without its placeholder. Other lines keep their bytes.
std::string RewrittenHostsFile(const std::vector<std::string>& lines,
                               const std::vector<std::wstring>& denied);

}  // namespace kelvo
