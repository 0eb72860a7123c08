#pragma once
// The help link: the help file "KELVO.CHM" in the program's folder, else the local manual
// "Kelvo Manual.html" beside it, else the manual on the product's web site.

#include <string>

namespace kelvo {

inline constexpr wchar_t kHelpFileName[] = L"KELVO.CHM";
inline constexpr wchar_t kLocalManualName[] = L"Kelvo Manual.html";

// "http://" followed by the product's web address (a setting) and "/manual.html".
std::wstring WebManualAddress();

enum class HelpShown { HelpFile, LocalManual, WebManual, Nothing };

// Opens the first of the three that the shell can open and tells which it was.
HelpShown OpenHelp();

}  // namespace kelvo
