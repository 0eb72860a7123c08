#pragma once
// Text rules shared by every part of the program: comparisons are exact unless a caller asks
// for "without regard to case" (both sides lower-cased first); trimming removes spaces only.

#include <string>
#include <string_view>

namespace kelvo {

std::wstring ToLower(std::wstring_view text);
std::wstring ToUpper(std::wstring_view text);

// Removes leading and trailing space characters; tabs and other white space stay.
std::wstring Trim(std::wstring_view text);
std::wstring TrimLeft(std::wstring_view text);

inline bool Contains(std::wstring_view text, std::wstring_view part) {
  return text.find(part) != std::wstring_view::npos;
}
bool ContainsNoCase(std::wstring_view text, std::wstring_view part);
inline bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool EndsWith(std::wstring_view text, std::wstring_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Replaces every occurrence of `from` (exact case) by `to`.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to);
// Replaces every occurrence of `from`, found without regard to case, by `to`.
std::wstring ReplaceAllNoCase(std::wstring_view text, std::wstring_view from,
                              std::wstring_view to);

// True when the text holds a control character other than the tab (NUL, CR, LF and the rest of
// U+0000 to U+001F, U+007F to U+009F).
bool HoldsControlCharacter(std::wstring_view text);

// The text up to its first NUL character.
std::wstring CutAtNul(std::wstring_view text);

// Conversions between the program's wide texts and the system ANSI code page (text files).
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view text);
// True when the ANSI code page holds every character of `text` exactly (no character replaced
// by "?" or by a look-alike).
bool FitsAnsi(std::wstring_view text);
// Conversions between wide texts and UTF-8.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Eight upper-case hexadecimal digits, zero-padded.
std::wstring Hex8(unsigned long value);

}  // namespace kelvo
