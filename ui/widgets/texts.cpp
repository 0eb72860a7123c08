/*
 * Reads window captions and string-table texts into std::wstring, and fills in numbered
 * placeholders.
 */
#include "ui/widgets/texts.h"

namespace kelvo::widgets {

std::wstring WindowTextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The buffer has room for the NUL; the string is cut to the count actually copied, which may be
  // less than the length reported.
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::wstring ResourceText(UINT id) {
  // With no buffer LoadStringW hands out the text where it lies in the module, without a NUL.
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id,
                                   reinterpret_cast<wchar_t*>(&text), 0);
  return length > 0 && text != nullptr ? std::wstring(text, static_cast<size_t>(length))
                                       : std::wstring();
}

std::wstring FormatResourceText(UINT id, std::initializer_list<std::wstring_view> inserts) {
  const std::wstring pattern = ResourceText(id);
  std::wstring text;
  text.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
    // A placeholder without a matching insert, such as %3 with two inserts, stays as written; %2
    // with inserts {a, b} gives b.
    if (pattern[i] == L'%' && next >= L'1' && next <= L'9' &&
               static_cast<size_t>(next - L'1') < inserts.size()) {
      text += *(inserts.begin() + (next - L'1'));
      // Skips the digit so it is not copied after the insert.
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace kelvo::widgets
