#pragma once
// The string table of a program file's version resource.

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// The texts stored under `keys` in the version resource of `path`, in the order of `keys`.
// Only the language and code page of the first "\VarFileInfo\Translation" pair are looked up.
// A key that is missing, a file without a version resource or without a Translation value gives
// empty texts. Each text is taken up to its first NUL, however long it is.
std::vector<std::wstring> ReadVersionStrings(const std::wstring& path,
                                             const std::vector<std::wstring_view>& keys);

// The StringFileInfo block name of a Translation pair: language and code page as eight
// upper-case hexadecimal digits (0x0409, 0x04B0 give "040904B0").
std::wstring TranslationKey(unsigned language, unsigned code_page);

}  // namespace kelvo
