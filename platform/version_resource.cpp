/*
 * Reads named strings from a file's version resource. It loads the whole block, takes the language
 * and code page of the first Translation pair, and queries each key under the matching
 * StringFileInfo table. Each result is clamped to the block before it is cut at its first NUL.
 */
#include "platform/version_resource.h"

#include <windows.h>

#include <cstring>

#include "platform/text.h"

namespace kelvo {

std::wstring TranslationKey(unsigned language, unsigned code_page) {
  // The language fills the high 16 bits and the code page the low 16, each masked first; for
  // example, 0x0407 and 0x04E4 give "040704E4".
  return Hex8((static_cast<unsigned long>(language & 0xFFFFu) << 16) | (code_page & 0xFFFFu));
}

std::vector<std::wstring> ReadVersionStrings(const std::wstring& path,
                                             const std::vector<std::wstring_view>& keys) {
  // Sized to the keys up front, so every early return still gives one empty text per key.
  std::vector<std::wstring> texts(keys.size());
  if (path.empty()) return texts;

  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return texts;
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return texts;

  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
      value == nullptr || length < 4) {
    return texts;
  }
  // The reported length is checked to hold a full pair of two WORDs before the pair is copied out.
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  const std::wstring prefix = L"\\StringFileInfo\\" + TranslationKey(pair[0], pair[1]) + L"\\";

  const auto* const begin = block.data();
  const auto* const end = begin + block.size();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::wstring query = prefix + std::wstring(keys[i]);
    value = nullptr;
    length = 0;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || value == nullptr) {
      continue;
    }
    // The reported length counts characters; never read past the block, whatever it says.
    const auto* text = static_cast<const wchar_t*>(value);
    const auto* text_bytes = static_cast<const unsigned char*>(value);
    // A value pointer outside the block leaves that key's text empty.
    if (text_bytes < begin || text_bytes >= end) continue;
    const size_t room = static_cast<size_t>(end - text_bytes) / sizeof(wchar_t);
    // For example, a reported length of 10 with room for 6 characters reads 6.
    const size_t count = length < room ? length : room;
    texts[i] = CutAtNul(std::wstring_view(text, count));
  }
  return texts;
}

}  // namespace kelvo
