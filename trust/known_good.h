#pragma once
// The built-in list of known-good program files. A CRC-32 alone can be forged (four chosen
// bytes give any file any checksum), so each entry also records the file's size and SHA-256,
// and a file is known-good only when all three match one entry.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "trust/version_record.h"

namespace kelvo {

struct KnownGoodEntry {
  uint64_t size;
  const wchar_t* checksum;  // checksum text, eight upper-case hexadecimal digits
  const char* sha256;       // 64 lower-case hexadecimal digits
  const wchar_t* source;    // the file the entry was computed from, and its version
};

std::span<const KnownGoodEntry> KnownGoodTable();
// How many programs the list approves automatically (the startup list page shows it).
size_t KnownGoodCount();

// True when the file that `text` runs is in the known-good list. `text` is a command or a path
// as a scanner holds it; like ResolveCommandPath, which cleans it, this rewrites the caller's
// text: afterwards it holds the cleaned command. The file's size is compared first, so most
// files are never read; then its CRC-32, and last its SHA-256. Never fails: any error gives
// false.
bool IsKnownGoodFile(std::wstring& text);

// While one is alive, IsKnownGoodFile remembers its verdict on each file it read, keyed by the
// file's path, size and last-write time: a file met again (many services run the same program)
// is asked about once, not read again, unless it changed. Forgotten when the last one ends, so a
// verdict never outlives the walk that made it. They may nest.
class KnownGoodWalk {
 public:
  KnownGoodWalk();
  ~KnownGoodWalk();
  KnownGoodWalk(const KnownGoodWalk&) = delete;
  KnownGoodWalk& operator=(const KnownGoodWalk&) = delete;
};

// True when the file that `path` names needs no question: it is known-good, or its version
// resource names a trusted publisher whose signature it carries (IsFromTrustedPublisher, which
// is given the path as it came). The cheaper known-good test runs first, so the version resource
// of a known-good file is never read. Afterwards `path` holds the cleaned command, as
// IsKnownGoodFile leaves it.
bool IsKnownGoodOrTrusted(std::wstring& path, VersionRecord& last_record);

}  // namespace kelvo
