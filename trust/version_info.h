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

// True when the trimmed CompanyName of the file equals a trusted publisher's name exactly and
// the file carries a valid Authenticode signature whose signer is that same publisher.
bool IsFromTrustedPublisher(const std::wstring& path, VersionRecord& last_record);

}  // namespace kelvo
