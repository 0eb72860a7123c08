#pragma once
// Line files with CR LF after every line (the approval list, the hosts file, the quarantine's
// record). A file is text in the system ANSI code page while every line it holds fits that code
// page; a file that starts with the UTF-8 byte-order mark holds UTF-8. Writers keep a file ANSI,
// byte for byte, until a line does not fit; that line turns the whole file into UTF-8 with the
// mark, in one atomic rewrite. Every call opens the file, does its work and closes it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// What tells one state of a file from another without reading it: its length, its last-write
// time and its identity on its volume (a file put in place of another is a different file).
struct FileStamp {
  uint64_t size = 0;
  uint64_t last_write = 0;
  uint64_t file_index = 0;
  uint32_t volume_serial = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of an existing file; nothing when it is missing or cannot be opened.
std::optional<FileStamp> GetFileStamp(const std::wstring& path);

// Every line of the file in order, decoded as its mark says: a line ends at CR LF (a lone LF
// also ends one; a lone CR is part of its line), and a last line without an end still counts. Nothing when the file cannot be opened or read.
// `stamp`, when given, receives the file's stamp taken before its contents were read.
std::optional<std::vector<std::wstring>> ReadTextLines(const std::wstring& path,
                                                       FileStamp* stamp = nullptr);

// Appends `line` and CR LF, creating a missing file, in the file's encoding. When the file's
// last line lacks its end, CR LF is written first so that the new line stands on its own. A line
// that an ANSI file cannot hold turns the file into UTF-8 first (see above). A line that holds a
// control character other than the tab is not written: it would not read back as itself. False
// when nothing was written; `error`, when given, then receives the system's error code.
bool AppendTextLine(const std::wstring& path, std::wstring_view line, uint32_t* error = nullptr);

// Replaces the whole file with `lines`, each followed by CR LF (ANSI when every line fits, else
// UTF-8 with the mark; nothing when a line holds a control character other than the tab): the
// text is written completely to a temporary file in the same folder,
// flushed, and then moved over the file in one step. A read-only file is not replaced. On any
// failure the old file stays as it was, the temporary file is removed and false is returned
// (`error`, when given, receives the system's error code).
bool ReplaceTextFile(const std::wstring& path, const std::vector<std::wstring>& lines,
                     uint32_t* error = nullptr);

// Every line of the file as its bytes, a line ending at CR LF, a lone LF or a lone CR (unlike
// ReadTextLines, for which a lone CR is part of its line): for files whose untouched lines must
// keep their bytes exactly (the hosts file). Nothing when the file cannot be opened or read.
std::optional<std::vector<std::string>> ReadByteLines(const std::wstring& path);

// Writes `bytes` as the whole file (created or emptied first, normal attributes) and flushes it
// to the disk. False on any failure.
bool WriteFileFlushed(const std::wstring& path, std::string_view bytes);

// Puts `bytes` in place of the existing file `path` in one step: a staging file in the same
// folder is written completely and flushed, then moved over the file with write-through (the
// file's attributes, read-only included, are cleared for the move). Afterwards the file holds
// `bytes` and has normal attributes. On any failure the file keeps its content and attributes,
// the staging file is removed and false is returned.
bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes);

}  // namespace kelvo
