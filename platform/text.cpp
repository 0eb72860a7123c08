/*
 * Provides helpers for wide strings: case mapping through the Windows character functions, space
 * trimming, case-blind comparison and replacement, and NUL cutting. It also converts between wide
 * text and both the ANSI code page and UTF-8. The case-blind helpers build on ToLower and rely on
 * its one-for-one mapping to keep positions aligned.
 */
#include "platform/text.h"

#include <windows.h>

namespace kelvo {

// The system's case mapping covers every letter (the C runtime's only maps A to Z) and maps
// one character to one character, so positions in the mapped text match the original.
std::wstring ToLower(std::wstring_view text) {
  std::wstring out(text);
  // The explicit length maps embedded NULs and what follows them too; an empty text skips the
  // call.
  if (!out.empty()) ::CharLowerBuffW(out.data(), static_cast<DWORD>(out.size()));
  return out;
}

std::wstring ToUpper(std::wstring_view text) {
  std::wstring out(text);
  if (!out.empty()) ::CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
  return out;
}

std::wstring TrimLeft(std::wstring_view text) {
  // Only the space character counts as a blank, so tabs and other whitespace stay. An empty or
  // all-space text gives an empty result.
  const auto first = text.find_first_not_of(L' ');
  return first == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(first));
}

std::wstring Trim(std::wstring_view text) {
  const auto first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return {};
  const auto last = text.find_last_not_of(L' ');
  return std::wstring(text.substr(first, last - first + 1));
}

bool ContainsNoCase(std::wstring_view text, std::wstring_view part) {
  return ToLower(text).find(ToLower(part)) != std::wstring::npos;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  // Comparing sizes first avoids lowering two texts that cannot match.
  return a.size() == b.size() && ToLower(a) == ToLower(b);
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to) {
  // An empty pattern would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty()) return std::wstring(text);
  std::wstring out;
  size_t pos = 0;
  // Matches are found left to right and never overlap: ReplaceAll("aaa", "aa", "b") gives "ba".
  for (size_t hit; (hit = text.find(from, pos)) != std::wstring_view::npos; pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos)).append(to);
  }
  out.append(text.substr(pos));
  return out;
}

std::wstring ReplaceAllNoCase(std::wstring_view text, std::wstring_view from,
                              std::wstring_view to) {
  if (from.empty()) return std::wstring(text);
  const std::wstring lower_text = ToLower(text);
  const std::wstring lower_from = ToLower(from);
  std::wstring out;
  size_t pos = 0;
  // Matches are found in the lowered copy, but the pieces come from the original text. This works
  // because ToLower keeps every position, and it keeps the letter case outside the matches.
  for (size_t hit; (hit = lower_text.find(lower_from, pos)) != std::wstring::npos;
       pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos)).append(to);
  }
  out.append(text.substr(pos));
  return out;
}

bool HoldsControlCharacter(std::wstring_view text) {
  for (const wchar_t c : text) {
    // Tab is the one C0 character allowed. DEL and the C1 range up to 0x9F count as control
    // characters too.
    if ((c < 0x20 && c != L'\t') || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

std::wstring CutAtNul(std::wstring_view text) {
  // With no NUL, find gives npos and the whole text is kept.
  return std::wstring(text.substr(0, text.find(L'\0')));
}

namespace {

std::string Narrow(UINT code_page, std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first call only measures the output. Passing the length rather than -1 keeps any
  // terminator out of the result.
  const int size = ::WideCharToMultiByte(code_page, 0, text.data(), length, nullptr, 0, nullptr,
                                         nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(code_page, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Widen(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), length, out.data(), size);
  return out;
}

}  // namespace

std::string ToAnsi(std::wstring_view text) { return Narrow(CP_ACP, text); }
std::wstring FromAnsi(std::string_view text) { return Widen(CP_ACP, text); }
std::string ToUtf8(std::wstring_view text) { return Narrow(CP_UTF8, text); }
std::wstring FromUtf8(std::string_view text) { return Widen(CP_UTF8, text); }

bool FitsAnsi(std::wstring_view text) {
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  BOOL replaced = FALSE;
  // WC_NO_BEST_FIT_CHARS rules out look-alike substitutes, and `replaced` reports any character
  // the code page lacks.
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                         nullptr, 0, nullptr, &replaced);
  if (size <= 0 || replaced) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size,
                        nullptr, &replaced);
  // Converting back and comparing catches characters that changed in the round trip without being
  // reported as replaced.
  return !replaced && FromAnsi(bytes) == text;
}

std::wstring Hex8(unsigned long value) {
  // Nine characters hold eight zero-padded uppercase hex digits and the NUL, so 255 gives
  // "000000FF".
  wchar_t buffer[9];
  ::wsprintfW(buffer, L"%08lX", value);
  return buffer;
}

}  // namespace kelvo
