/*
 * Reads a program file's version-resource texts into a VersionRecord and decides whether the file
 * comes from a trusted publisher. ReadRecord asks for eight keys and copies the answers by
 * position. GetVersionField stores that record in the caller's last_record, which
 * IsFromTrustedPublisher then reads the CompanyName from. Failures are traced and give an empty
 * record or false.
 */
#include "trust/version_info.h"

#include <array>
#include <vector>

#include "platform/failure_trace.h"
#include "platform/authenticode.h"
#include "platform/path_helpers.h"
#include "platform/text.h"
#include "platform/version_resource.h"

namespace kelvo {

namespace {

// The eight keys, in the order of the record's fields.
const std::vector<std::wstring_view>& VersionKeys() {
  // The order matters: ReadRecord copies texts by index, so a key moved here fills another field.
  static const std::vector<std::wstring_view> keys = {
      L"CompanyName",  L"FileDescription",  L"FileVersion", L"InternalName",
      L"LegalCopyright", L"OriginalFileName", L"ProductName", L"ProductVersion"};
  return keys;
}

constexpr std::array<std::wstring_view, 3> kTrustedPublishers = {
    L"Microsoft Corporation", L"Intel Corporation", L"NVIDIA Corporation"};

VersionRecord ReadRecord(const std::wstring& path) {
  VersionRecord record;
  try {
    auto texts = ReadVersionStrings(path, VersionKeys());
    record.CompanyName = std::move(texts[0]);
    record.FileDescription = std::move(texts[1]);
    record.FileVersion = std::move(texts[2]);
    record.InternalName = std::move(texts[3]);
    record.LegalCopyright = std::move(texts[4]);
    record.OriginalFileName = std::move(texts[5]);
    record.ProductName = std::move(texts[6]);
    record.ProductVersion = std::move(texts[7]);
  } catch (...) {
    TraceFailure(L"reading the version texts of", path);
    record = VersionRecord{};
  }
  // Runs after the catch as well, so a record that failed to read still gets the file name as its
  // description.
  if (Trim(record.FileDescription).empty() && Trim(record.ProductName).empty() &&
      Trim(record.InternalName).empty()) {
    record.FileDescription = FileNameOf(path);
  }
  return record;
}

}  // namespace

const VersionRecord& GetVersionField(std::wstring_view path, VersionRecord& last_record) {
  // An empty path leaves last_record as it is, so the record just read can be asked for again
  // without reading the file.
  if (path.empty()) return last_record;
  try {
    last_record = ReadRecord(std::wstring(path));
  } catch (...) {
    TraceFailure(L"reading the version record of", path);
    last_record = VersionRecord{};
  }
  return last_record;
}

bool IsTrustedPublisherName(std::wstring_view company_name) {
  const std::wstring trimmed = Trim(company_name);
  for (const auto name : kTrustedPublishers) {
    if (trimmed == name) return true;
  }
  return false;
}

bool IsFromTrustedPublisher(const std::wstring& path, VersionRecord& last_record) {
  try {
    const std::wstring company = Trim(GetVersionField(path, last_record).CompanyName);
    // The cheap name test comes first, so a signature is verified only for a company already in
    // the list.
    if (!IsTrustedPublisherName(company)) return false;
    const auto signer = VerifiedSigner(path);
    // No signer gives false.
    return signer && (signer->organization == company || signer->common_name == company);
  } catch (...) {
    TraceFailure(L"checking the publisher of", path);
    return false;
  }
}

}  // namespace kelvo
