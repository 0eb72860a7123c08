#include "trust/approval_list.h"

#include <cstdint>
#include <optional>

#include "platform/failure_trace.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kelvo {

namespace {

// The parsed list as it was last read, with what tells whether the file has changed since.
struct ListCache {
  std::wstring path;
  FileStamp stamp;
  uint64_t own_changes = 0;
  std::shared_ptr<const std::vector<std::wstring>> lines;
};

ListCache g_cache;
// Bumped by every append, rewrite and delete of ours, so that a change of our own is never
// mistaken for the state already read, even when the file system's clock is too coarse to
// tell the two apart.
uint64_t g_own_changes = 0;

// The walks alive, and what was learnt during them: the list's presence and whether the cached
// reading was checked against the file, each for the count of own changes it was learnt at.
int g_walks = 0;
constexpr uint64_t kNotAsked = UINT64_MAX;
uint64_t g_present_at = kNotAsked;
bool g_present = false;
uint64_t g_checked_at = kNotAsked;

const std::shared_ptr<const std::vector<std::wstring>>& EmptyList() {
  static const auto empty = std::make_shared<const std::vector<std::wstring>>();
  return empty;
}

void ForgetCache() {
  ++g_own_changes;
  g_cache = ListCache{};
}

}  // namespace

std::wstring ApprovalListPath() { return GetWindowsDir() + L"\\wlist.dat"; }

ApprovalListWalk::ApprovalListWalk() {
  if (g_walks++ == 0) g_present_at = g_checked_at = kNotAsked;
}

ApprovalListWalk::~ApprovalListWalk() {
  if (--g_walks == 0) g_present_at = g_checked_at = kNotAsked;
}

bool ApprovalListPresent() {
  if (g_walks > 0 && g_present_at == g_own_changes) return g_present;
  const bool present = OrdinaryFileExists(ApprovalListPath());
  if (g_walks > 0) {
    g_present = present;
    g_present_at = g_own_changes;
  }
  return present;
}

bool AppendApprovalLine(std::wstring_view line, uint32_t* error) {
  try {
    const bool written = AppendTextLine(ApprovalListPath(), line, error);
    ForgetCache();
    return written;
  } catch (...) {
    TraceFailure(L"appending to the approval list");
    if (error) *error = 8;  // ERROR_NOT_ENOUGH_MEMORY: the only failure that throws here
    return false;
  }
}

std::shared_ptr<const std::vector<std::wstring>> ReadApprovalLines() {
  try {
    if (g_walks > 0 && g_checked_at == g_own_changes) {
      return g_cache.lines ? g_cache.lines : EmptyList();
    }
    const std::wstring path = ApprovalListPath();
    const auto stamp = GetFileStamp(path);
    if (!stamp) {
      g_cache = ListCache{};
      if (g_walks > 0) g_checked_at = g_own_changes;
      return EmptyList();  // a missing list is an empty one
    }
    if (g_cache.lines && g_cache.path == path && g_cache.stamp == *stamp &&
        g_cache.own_changes == g_own_changes) {
      if (g_walks > 0) g_checked_at = g_own_changes;
      return g_cache.lines;
    }
    FileStamp read_stamp;
    auto lines = ReadTextLines(path, &read_stamp);
    if (!lines) return EmptyList();  // unreadable now; the next check tries again
    // A line holding a NUL, a lone CR or another control character was not written by a
    // decision (the writers refuse such lines): damage by another program, which must neither
    // approve nor block anything. It reads as a blank line, which carries no meaning.
    for (std::wstring& line : *lines) {
      if (HoldsControlCharacter(line)) line.clear();
    }
    g_cache.path = path;
    g_cache.stamp = read_stamp;
    g_cache.own_changes = g_own_changes;
    g_cache.lines = std::make_shared<const std::vector<std::wstring>>(std::move(*lines));
    if (g_walks > 0) g_checked_at = g_own_changes;
    return g_cache.lines;
  } catch (...) {
    TraceFailure(L"reading the approval list");
    return EmptyList();
  }
}

bool RewriteApprovalList(const std::vector<std::wstring>& lines, uint32_t* error) {
  try {
    const bool replaced = ReplaceTextFile(ApprovalListPath(), lines, error);
    ForgetCache();
    return replaced;
  } catch (...) {
    TraceFailure(L"rewriting the approval list");
    return false;
  }
}

void DeleteApprovalList() {
  try {
    DeleteFileForced(ApprovalListPath());
    ForgetCache();
  } catch (...) {
    TraceFailure(L"deleting the approval list");
  }
}

ClassifiedLine ClassifyApprovalLine(std::wstring_view line) {
  ClassifiedLine out;
  const std::wstring_view head = line.substr(0, 9);
  if (!Contains(head, L"Host:") && !Contains(head, L"Service:")) {
    if (!Trim(line).empty()) {
      out.form = EntryForm::Program;
      out.blocked = StartsWith(line, L"-");
      out.text = std::wstring(line);
    }
    return out;
  }
  // The text starts after "Host: " / "-Host: " (6th / 7th character) and after "Service: " /
  // "-Service: " (10th / 11th character).
  struct Shape {
    std::wstring_view prefix;
    EntryForm form;
    bool blocked;
    size_t text_start;
  };
  static constexpr Shape kShapes[] = {
      {L"Host", EntryForm::Host, false, 5},
      {L"-Host", EntryForm::Host, true, 6},
      {L"Service", EntryForm::Service, false, 9},
      {L"-Service", EntryForm::Service, true, 10},
  };
  if (line.size() <= 9) return out;
  for (const auto& shape : kShapes) {
    if (StartsWith(line, shape.prefix)) {
      out.form = shape.form;
      out.blocked = shape.blocked;
      out.text = Trim(line.substr(shape.text_start));
      return out;
    }
  }
  return out;
}

}  // namespace kelvo
