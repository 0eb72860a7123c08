/*
 * Checks how version texts are read from a file, which publisher names count as trusted, and when
 * a file counts as coming from a trusted publisher, using fixture programs built beside the test
 * executable. GetVersionField fills a record the caller owns and returns that same record, and an
 * empty path returns it unread. IsFromTrustedPublisher also fills that record, and it says yes
 * only when the version texts name a trusted publisher and a valid signature by that same
 * publisher chains to a trusted root. The signed fixtures are checked only while the test root is
 * installed, and they are skipped when their stamp file is absent.
 */
#include "trust/version_info.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/trusted_root.h"
#include "tests/trust/trust_files.h"

namespace kelvo {
namespace {

using trust_test::FixturePath;
using trust_test::TempFile;

// Expected records set only four of the eight texts, so the comparison also requires the other
// four to be empty.
VersionRecord Record(std::wstring company, std::wstring description, std::wstring internal = {},
                     std::wstring product = {}) {
  VersionRecord r;
  r.CompanyName = std::move(company);
  r.FileDescription = std::move(description);
  r.InternalName = std::move(internal);
  r.ProductName = std::move(product);
  return r;
}

TEST(GetVersionField, ReadsTheEightTextsInOrder) {
  VersionRecord last;
  const VersionRecord& got = GetVersionField(FixturePath(L"publisher.exe"), last);
  // The two trailing spaces are kept as read: the reader trims nothing, and the trimming happens
  // only in the name check.
  EXPECT_EQ(got.CompanyName, L"Microsoft Corporation  ");
  EXPECT_EQ(got.FileDescription, L"Kelvo publisher fixture");
  EXPECT_EQ(got.FileVersion, L"1.2.3.4");
  EXPECT_EQ(got.InternalName, L"publisher");
  EXPECT_EQ(got.LegalCopyright, L"Copyright (C) Kelvo test");
  EXPECT_EQ(got.OriginalFileName, L"publisher.exe");
  EXPECT_EQ(got.ProductName, L"Kelvo fixtures");
  EXPECT_EQ(got.ProductVersion, L"1.2");
  // The returned reference is the caller's record itself, not a copy.
  EXPECT_EQ(&got, &last);
}

TEST(GetVersionField, EmptyPathGivesTheLastRecord) {
  VersionRecord last;
  // A fresh record compares equal to a default one, so an empty path before any read gives eight
  // empty texts.
  EXPECT_EQ(GetVersionField(L"", last), VersionRecord{}) << "nothing read yet: eight empty texts";
  const VersionRecord first = GetVersionField(FixturePath(L"publisher.exe"), last);
  EXPECT_EQ(GetVersionField(L"", last), first);
  EXPECT_EQ(GetVersionField(L"", last), first) << "reading it changes nothing";
  // A later read replaces the remembered record, as the next line's company name shows.
  GetVersionField(FixturePath(L"intel.exe"), last);
  EXPECT_EQ(GetVersionField(L"", last).CompanyName, L"Intel Corporation");
}

TEST(GetVersionField, LanguagesFallbackAndLongTexts) {
  TempFile batch(L"start.bat", "@echo off\r\n");
  // 34 repeats of an 18-character phrase plus "End" make 615 characters, far beyond 254.
  const std::wstring long_company = [] {
    std::wstring text;
    for (int i = 0; i < 34; ++i) text += L"Long Company Name ";
    return text + L"End";
  }();
  struct Case {
    std::wstring path;
    VersionRecord expected;
  };
  const Case cases[] = {
      // ProductName alone keeps FileDescription empty.
      {FixturePath(L"product_only.exe"), Record(L"", L"", L"", L"Only A Product")},
      // The first Translation pair decides the table, even when another comes first in the file.
      {FixturePath(L"two_languages.exe"), Record(L"Deutsche Firma", L"Deutsche Beschreibung")},
      // No table for the Translation's language: empty texts, the file name as description.
      {FixturePath(L"other_language.exe"), Record(L"", L"other_language.exe")},
      // A text far beyond 254 characters is taken whole; a language above 0x8000 is found.
      {FixturePath(L"long_text.exe"), Record(long_company, L"", L"long")},
      // No version resource at all.
      {batch.Path(), Record(L"", L"kelvo_trust_start.bat")},
      {L"C:\\no\\such\\file.exe", Record(L"", L"file.exe")},
      // A command names no file; the text after its last backslash stands in.
      {L"\"C:\\Tools\\upd.exe\" /min", Record(L"", L"upd.exe\" /min")},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh record so that no case can see what an earlier one read.
    VersionRecord last;
    EXPECT_EQ(GetVersionField(c.path, last), c.expected) << testing::PrintToString(c.path);
  }
}

// Only spaces are trimmed, and the comparison is exact: a tab, a different letter case or extra
// words all fail.
TEST(TrustedPublisherName, ExactNamesAfterTrimming) {
  struct Case {
    std::wstring name;
    bool trusted;
  };
  const Case cases[] = {
      {L"Microsoft Corporation", true},  {L"  Microsoft Corporation   ", true},
      {L"Intel Corporation", true},      {L"NVIDIA Corporation", true},
      {L"MICROSOFT CORPORATION", false}, {L"Microsoft Corp.", false},
      {L"Microsoft Corporation\t", false}, {L"Nvidia Corporation", false},
      {L"", false},                      {L"Microsoft Corporation Ltd", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTrustedPublisherName(c.name), c.trusted) << testing::PrintToString(c.name);
  }
}

// The test root that signed the fixtures, trusted for the life of the object.
class TrustedTestRoot : public test::TrustedTestRoot {
 public:
  // Supplies the certificate file built with the fixtures, and it stays in the store until this
  // object is destroyed.
  TrustedTestRoot() : test::TrustedTestRoot(FixturePath(L"test_root.cer")) {}
};

class TrustedPublisher : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stamp file marks that the signed fixtures exist, and without it every test of this
    // fixture is skipped.
    if (::GetFileAttributesW(FixturePath(L"signed_fixtures.stamp").c_str()) ==
        INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "signed fixtures were not made (openssl or osslsigncode missing)";
    }
  }
  static bool Trusted(const std::wstring& name) {
    // Each check uses a new record, so one file's texts never affect another's verdict.
    VersionRecord last;
    return IsFromTrustedPublisher(FixturePath(name), last);
  }
};

TEST_F(TrustedPublisher, NeedsTheNameAndAValidSignatureByThatSamePublisher) {
  TrustedTestRoot root;
  ASSERT_TRUE(root.Installed());
  struct Case {
    const wchar_t* file;
    bool trusted;
    const char* why;
  };
  const Case cases[] = {
      {L"publisher_signed_microsoft.exe", true, "named and signed by that name (O)"},
      {L"intel_signed_intel.exe", true, "named and signed by that name (CN only)"},
      {L"publisher.exe", false, "named but unsigned"},
      {L"publisher_signed_fabrikam.exe", false, "signed by another organization"},
      {L"publisher_signed_intel.exe", false, "signed by a different trusted name"},
      {L"publisher_altered.exe", false, "altered after signing"},
      {L"publisher_signed_untrusted_root.exe", false, "chain ends in an untrusted root"},
      {L"product_only_signed_microsoft.exe", false, "signed, but names no trusted publisher"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trusted(c.file), c.trusted) << c.why;
}

// The inner block's end destroys the root, so the second check runs against the same file with its
// chain no longer trusted.
TEST_F(TrustedPublisher, SignatureCountsOnlyWhileItsRootIsTrusted) {
  {
    TrustedTestRoot root;
    ASSERT_TRUE(root.Installed());
    ASSERT_TRUE(Trusted(L"publisher_signed_microsoft.exe"));
  }
  EXPECT_FALSE(Trusted(L"publisher_signed_microsoft.exe")) << "root taken out of the store";
}

TEST_F(TrustedPublisher, RecordsTheFileAsTheLastRecord) {
  VersionRecord last;
  // The verdict is ignored here, because only the record it fills is checked.
  IsFromTrustedPublisher(FixturePath(L"intel.exe"), last);
  EXPECT_EQ(last.CompanyName, L"Intel Corporation");
}

TEST(TrustedPublisherOnWine, UnsignedSystemFileNamingMicrosoftIsNotTrusted) {
  // Wine's own programs say "Microsoft Corporation" in their version resource, unsigned (on
  // Windows the same file is signed through a catalog, and trusted).
  if (trust_test::WineVersion().empty()) GTEST_SKIP() << "only Wine's files are unsigned";
  const std::wstring path = L"C:\\windows\\explorer.exe";
  VersionRecord last;
  // This precondition proves the file does name the publisher, so the expected false can come only
  // from the missing signature.
  ASSERT_EQ(GetVersionField(path, last).CompanyName, L"Microsoft Corporation");
  EXPECT_FALSE(IsFromTrustedPublisher(path, last));
}

}  // namespace
}  // namespace kelvo
