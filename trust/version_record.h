#pragma once
// The eight version-resource texts of a program file, in the order the program reads them.

#include <string>

namespace kelvo {

struct VersionRecord {
  std::wstring CompanyName;
  std::wstring FileDescription;
  std::wstring FileVersion;
  std::wstring InternalName;
  std::wstring LegalCopyright;
  std::wstring OriginalFileName;
  std::wstring ProductName;
  std::wstring ProductVersion;

  bool operator==(const VersionRecord&) const = default;
};

}  // namespace kelvo
