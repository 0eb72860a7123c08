#pragma once
// Version-resource texts of program files, and the trusted-publisher test.

#include <string>
#include <string_view>

#include "trust/version_record.h"

namespace kelvo {

// With a non-empty path: reads the file's version resource (first Translation pair only),
// stores it in `last_record` and returns it. With the empty path: returns `last_record`
// unchanged. A file without a version resource gives empty texts, with FileDescription the file
// name when FileDescription, ProductName and InternalName are all blank.
const VersionRecord& GetVersionField(std::wstring_view path, VersionRecord& last_record);

// True when `company_name`, trimmed of blanks, is one of the trusted publishers' names exactly
// ("Microsoft Corporation", "Intel Corporation", "NVIDIA Corporation"), letter case included.
bool IsTrustedPublisherName(std::wstring_view company_name);

// True when the trimmed CompanyName of the file equals a trusted publisher's name exactly and
// the file carries a valid Authenticode signature whose signer is that same publisher (the
// organization or the common name of the signer's certificate). The file's record becomes
// `last_record`. Unsigned, altered or otherwise unverifiable files are not trusted.
bool IsFromTrustedPublisher(const std::wstring& path, VersionRecord& last_record);

}  // namespace kelvo
