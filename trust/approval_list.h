#pragma once
// The approval list "wlist.dat" in the Windows directory: one decision per line, CR LF after
// every line, "-" in front means blocked. The list is text in the system ANSI code page while
// every line fits it; the first decision whose text does not fit turns it into UTF-8 with a
// byte-order mark (platform/text_file.h), so every name is kept exactly.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

std::wstring ApprovalListPath();

// The existence test of the scanners: a directory search for an ordinary file (a list file
// marked hidden or system is not found).
bool ApprovalListPresent();

// Appends one line (creating the file when missing). False when the line could not be written;
// `error`, when given, then receives the system's error code.
bool AppendApprovalLine(std::wstring_view line, uint32_t* error = nullptr);

// Every line of the list as it is now, in file order (empty when the file is missing). A line
// that holds a control character other than the tab (a NUL, a lone CR ...) reads as blank.
// Unchanged files are not read again: the parsed lines are kept while the file's size,
// last-write time and identity (a file put in its place is another file) and the count of our
// own appends stay the same. The list is shared and never changes under its holder.
std::shared_ptr<const std::vector<std::wstring>> ReadApprovalLines();

// While one is alive, the list's file is asked about once: ApprovalListPresent and
// ReadApprovalLines answer from their first answer until the program itself changes the list (an
// append, a rewrite, a delete; a decision made during the walk counts for the next entry). A
// scanner holds one for its walk over a location, so nothing read survives into the next pass,
// and a list changed by another program between passes is seen. They may nest.
class ApprovalListWalk {
 public:
  ApprovalListWalk();
  ~ApprovalListWalk();
  ApprovalListWalk(const ApprovalListWalk&) = delete;
  ApprovalListWalk& operator=(const ApprovalListWalk&) = delete;
};

// Replaces the whole list with `lines`. The new list is written completely to a temporary file
// first and then put in place in one step; on failure the old list stays and false is returned
// (`error`, when given, receives the system's error code).
bool RewriteApprovalList(const std::vector<std::wstring>& lines, uint32_t* error = nullptr);

// Deletes the list (attributes cleared first); failures are ignored.
void DeleteApprovalList();

// How the startup list sorts a line into one form.
enum class EntryForm { None, Program, Host, Service };
struct ClassifiedLine {
  EntryForm form = EntryForm::None;
  bool blocked = false;
  std::wstring text;  // the host or service text (trimmed); the whole line for programs
};
ClassifiedLine ClassifyApprovalLine(std::wstring_view line);

}  // namespace kelvo
