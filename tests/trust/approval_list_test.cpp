#include "trust/approval_list.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/path_helpers.h"
#include "platform/text.h"
#include "tests/support/saved_file.h"
#include "tests/trust/trust_files.h"

namespace kelvo {
namespace {

using test::RemovePath;
using test::WriteBytes;
using Lines = std::vector<std::wstring>;
using namespace std::string_literals;

// Every test starts without a list and leaves the prefix's own list (if any) as it was.
class ApprovalList : public ::testing::Test {
 protected:
  // Every test starts without a list; the one there was comes back afterwards.
  ApprovalList() : saved_(ApprovalListPath()) { RemovePath(ApprovalListPath()); }
  ~ApprovalList() override { DeleteApprovalList(); }

  static Lines Read() { return *ReadApprovalLines(); }

  static FILETIME LastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
  }
  static void SetLastWrite(const std::wstring& path, FILETIME when) {
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetFileTime(file, nullptr, nullptr, &when);
    ::CloseHandle(file);
  }
  static size_t TempFilesInWindowsDir() {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((GetWindowsDir() + L"\\kvl*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    size_t count = 0;
    do ++count; while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return count;
  }

 private:
  test::SavedFile saved_;
};

TEST_F(ApprovalList, LivesInTheWindowsDirectory) {
  EXPECT_EQ(ApprovalListPath(), GetWindowsDir() + L"\\wlist.dat");
}

TEST_F(ApprovalList, MissingFileIsAnEmptyList) {
  EXPECT_FALSE(ApprovalListPresent());
  EXPECT_TRUE(Read().empty());
}

TEST_F(ApprovalList, AppendWritesAnsiLinesWithCrLfInDecisionOrder) {
  ASSERT_TRUE(AppendApprovalLine(L"C:\\Tools\\upd.exe"));
  ASSERT_TRUE(AppendApprovalLine(L"-C:\\Tools\\caf\u00E9.exe /min"));
  ASSERT_TRUE(AppendApprovalLine(L"C:\\Tools\\upd.exe"));  // the same decision again: kept
  EXPECT_TRUE(ApprovalListPresent());
  EXPECT_EQ(test::ReadAllBytes(ApprovalListPath()),
            "C:\\Tools\\upd.exe\r\n-C:\\Tools\\caf\xE9.exe /min\r\nC:\\Tools\\upd.exe\r\n");
  EXPECT_EQ(Read(), (Lines{L"C:\\Tools\\upd.exe", L"-C:\\Tools\\caf\u00E9.exe /min",
                           L"C:\\Tools\\upd.exe"}));
}

TEST_F(ApprovalList, StrayLineEndsAndControlCharactersNeverMakeADecision) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      // A lone CR is part of its line, and a line holding one decides nothing.
      {"ZZZZZZZZ\rupd\rZZZZZZZZ\r\n", {L""}},
      {"C:\\a.exe\r\nx\r\r\n\rx\r\nC:\\b.exe\r\n", {L"C:\\a.exe", L"", L"", L"C:\\b.exe"}},
      // A lone LF still ends a line, as tools of other systems write it.
      {"C:\\a.exe\nC:\\b.exe\n", {L"C:\\a.exe", L"C:\\b.exe"}},
      // NUL and the other control characters void their line; a tab does not.
      {"x\0y\r\n\x01x\r\nx\x7F\r\n\x81x\r\nC:\\a b\tc.exe\r\n"s,
       {L"", L"", L"", L"", L"C:\\a b\tc.exe"}},
      // Damage at the end: a last line with a lone CR.
      {"C:\\a.exe\r\nupd\r", {L"C:\\a.exe", L""}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteBytes(ApprovalListPath(), c.bytes));
    EXPECT_EQ(Read(), c.lines) << testing::PrintToString(c.bytes);
  }
  // A line appended after damage stands on its own line.
  ASSERT_TRUE(AppendApprovalLine(L"C:\\next.exe"));
  EXPECT_EQ(Read(), (Lines{L"C:\\a.exe", L"", L"C:\\next.exe"}));
  // A decision whose text would not read back as one line is not written.
  for (const wchar_t* text : {L"-C:\\x.exe\r\nupd", L"-C:\\x.exe\nupd", L"C:\\x\rupd"}) {
    uint32_t error = 0;
    EXPECT_FALSE(AppendApprovalLine(text, &error));
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_INVALID_DATA));
    EXPECT_FALSE(RewriteApprovalList({L"C:\\a.exe", text}));
  }
  EXPECT_EQ(Read(), (Lines{L"C:\\a.exe", L"", L"C:\\next.exe"}));
}

TEST_F(ApprovalList, ReadsLinesAsAnotherProgramLeftThem) {
  // A last line without its end, a blank line, and LF-only ends all read as lines.
  ASSERT_TRUE(WriteBytes(ApprovalListPath(), "a\r\n\r\nb\nHost: 1.2.3.4 x\r\nlast"));
  EXPECT_EQ(Read(), (Lines{L"a", L"", L"b", L"Host: 1.2.3.4 x", L"last"}));
  // Appending after a line without its end starts a new line.
  ASSERT_TRUE(AppendApprovalLine(L"next"));
  EXPECT_EQ(Read(), (Lines{L"a", L"", L"b", L"Host: 1.2.3.4 x", L"last", L"next"}));
}

TEST_F(ApprovalList, ANameTheCodePageCannotHoldTurnsTheListIntoUtf8InOneStep) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the fixtures are written for code page 1252";
  const std::string mark = "\xEF\xBB\xBF";
  const std::wstring path = ApprovalListPath();
  // ANSI, byte for byte, while every line fits; a last line without its end stays a line.
  ASSERT_TRUE(WriteBytes(path, "C:\\caf\xE9.exe\r\n-C:\\x.exe"));
  ASSERT_TRUE(AppendApprovalLine(L"C:\\na\u00EFve.exe"));
  EXPECT_EQ(test::ReadAllBytes(path), "C:\\caf\xE9.exe\r\n-C:\\x.exe\r\nC:\\na\xEFve.exe\r\n");

  // The first line that does not fit: the whole list becomes UTF-8 with its mark, every earlier
  // line with the same text.
  const std::wstring russian = L"C:\\Startup\\\u041F\u0443\u0441\u043A.lnk";
  const std::wstring japanese = L"-C:\\Startup\\\u65E5\u672C\u8A9E.lnk";
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(AppendApprovalLine(russian)) << "a list that cannot be replaced stays as it is";
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(test::ReadAllBytes(path), "C:\\caf\xE9.exe\r\n-C:\\x.exe\r\nC:\\na\xEFve.exe\r\n");
  const size_t temp_before = TempFilesInWindowsDir();
  ASSERT_TRUE(AppendApprovalLine(russian));
  EXPECT_EQ(test::ReadAllBytes(path), mark + "C:\\caf\xC3\xA9.exe\r\n-C:\\x.exe\r\nC:\\na\xC3\xAFve.exe\r\n" +
                                          ToUtf8(russian) + "\r\n");
  EXPECT_EQ(TempFilesInWindowsDir(), temp_before);
  // Later lines follow in UTF-8, whether they fit the code page or not.
  ASSERT_TRUE(AppendApprovalLine(japanese));
  ASSERT_TRUE(AppendApprovalLine(L"C:\\plain.exe"));
  EXPECT_TRUE(test::ReadAllBytes(path)->ends_with(ToUtf8(japanese) + "\r\nC:\\plain.exe\r\n"));
  EXPECT_EQ(Read(), (Lines{L"C:\\caf\u00E9.exe", L"-C:\\x.exe", L"C:\\na\u00EFve.exe", russian,
                           japanese, L"C:\\plain.exe"}));

  // A rewrite is ANSI when every line fits, and UTF-8 with the mark when one does not; a
  // character the code page only has a look-alike for does not fit.
  const struct {
    Lines lines;
    std::string bytes;
  } rewrites[] = {
      {{L"C:\\caf\u00E9.exe"}, "C:\\caf\xE9.exe\r\n"},
      {{L"C:\\caf\u00E9.exe", japanese}, mark + "C:\\caf\xC3\xA9.exe\r\n" + ToUtf8(japanese) + "\r\n"},
      {{L"C:\\\u0100.exe"}, mark + "C:\\\xC4\x80.exe\r\n"},
  };
  for (const auto& r : rewrites) {
    ASSERT_TRUE(RewriteApprovalList(r.lines));
    EXPECT_EQ(test::ReadAllBytes(path), r.bytes);
    EXPECT_EQ(Read(), r.lines);
  }
}

TEST_F(ApprovalList, UnchangedListIsNotReadAgainButEveryChangeIsSeen) {
  ASSERT_TRUE(AppendApprovalLine(L"C:\\one.exe"));
  const auto first = ReadApprovalLines();
  EXPECT_EQ(ReadApprovalLines().get(), first.get()) << "unchanged: the parsed lines are reused";

  // A line appended during a pass counts for the next entry.
  ASSERT_TRUE(AppendApprovalLine(L"C:\\two.exe"));
  EXPECT_EQ(Read(), (Lines{L"C:\\one.exe", L"C:\\two.exe"}));
  EXPECT_EQ(*first, (Lines{L"C:\\one.exe"})) << "a reader's copy does not change under it";

  // Another program rewrites the file in place, same size, later time.
  const std::wstring path = ApprovalListPath();
  const FILETIME before = LastWrite(path);
  ASSERT_TRUE(WriteBytes(path, "C:\\uno.exe\r\nC:\\dos.exe\r\n"));
  FILETIME later = before;
  later.dwHighDateTime += 1;
  SetLastWrite(path, later);
  EXPECT_EQ(Read(), (Lines{L"C:\\uno.exe", L"C:\\dos.exe"}));

  // Another program puts a new file of the same size in its place and gives it the old time.
  const std::wstring other = path + L".new";
  ASSERT_TRUE(WriteBytes(other, "C:\\eins.exe\r\nC:\\zwo.exe\r\n"));
  SetLastWrite(other, later);
  ASSERT_TRUE(::MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read(), (Lines{L"C:\\eins.exe", L"C:\\zwo.exe"}));

  // Deleted by someone else: an empty list again.
  RemovePath(path);
  EXPECT_TRUE(Read().empty());
}

// A scanner's walk asks about the list's file once, yet the program's own decisions count for
// the next entry at once, and what another program did is seen by the next walk.
TEST_F(ApprovalList, AWalkSeesItsOwnDecisionsAtOnceAndOthersChangesNextTime) {
  const std::wstring path = ApprovalListPath();
  {
    const ApprovalListWalk walk;
    EXPECT_FALSE(ApprovalListPresent());
    EXPECT_TRUE(Read().empty());
    ASSERT_TRUE(AppendApprovalLine(L"C:\\one.exe"));
    EXPECT_TRUE(ApprovalListPresent());
    EXPECT_EQ(Read(), (Lines{L"C:\\one.exe"}));
    ASSERT_TRUE(AppendApprovalLine(L"-C:\\two.exe"));
    EXPECT_EQ(Read(), (Lines{L"C:\\one.exe", L"-C:\\two.exe"}));
    ASSERT_TRUE(RewriteApprovalList({L"C:\\three.exe"}));
    EXPECT_EQ(Read(), (Lines{L"C:\\three.exe"}));
  }
  // Between passes another program rewrites the list, then deletes it.
  ASSERT_TRUE(WriteBytes(path, "C:\\uno.exe\r\nC:\\dos.exe\r\n"));
  {
    const ApprovalListWalk walk;
    EXPECT_TRUE(ApprovalListPresent());
    EXPECT_EQ(Read(), (Lines{L"C:\\uno.exe", L"C:\\dos.exe"}));
  }
  RemovePath(path);
  {
    const ApprovalListWalk walk;
    EXPECT_FALSE(ApprovalListPresent());
    EXPECT_TRUE(Read().empty());
    DeleteApprovalList();
    ASSERT_TRUE(AppendApprovalLine(L"C:\\four.exe"));
    EXPECT_TRUE(ApprovalListPresent());
    EXPECT_EQ(Read(), (Lines{L"C:\\four.exe"}));
  }
}

TEST_F(ApprovalList, RewriteReplacesTheWholeListInOneStep) {
  ASSERT_TRUE(AppendApprovalLine(L"C:\\old.exe"));
  ASSERT_EQ(Read(), (Lines{L"C:\\old.exe"}));
  const size_t temp_before = TempFilesInWindowsDir();

  ASSERT_TRUE(RewriteApprovalList({L"C:\\a.exe", L"-C:\\b.exe", L"Host: 127.0.0.1 x.example"}));
  EXPECT_EQ(test::ReadAllBytes(ApprovalListPath()),
            "C:\\a.exe\r\n-C:\\b.exe\r\nHost: 127.0.0.1 x.example\r\n");
  EXPECT_EQ(Read(), (Lines{L"C:\\a.exe", L"-C:\\b.exe", L"Host: 127.0.0.1 x.example"}));
  EXPECT_EQ(TempFilesInWindowsDir(), temp_before);

  ASSERT_TRUE(RewriteApprovalList({}));
  EXPECT_EQ(test::ReadAllBytes(ApprovalListPath()), "");
}

TEST_F(ApprovalList, FailedRewriteKeepsTheOldListAndSaysSo) {
  ASSERT_TRUE(AppendApprovalLine(L"C:\\keep.exe"));
  const std::wstring path = ApprovalListPath();
  const size_t temp_before = TempFilesInWindowsDir();

  // Another program holds the list open and does not let it be replaced.
  {
    const HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(RewriteApprovalList({L"C:\\new.exe"}));
    ::CloseHandle(held);
  }
  EXPECT_EQ(test::ReadAllBytes(path), "C:\\keep.exe\r\n");

  // A read-only list is not replaced either.
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(RewriteApprovalList({L"C:\\new.exe"}));
  EXPECT_EQ(test::ReadAllBytes(path), "C:\\keep.exe\r\n");
  EXPECT_EQ(Read(), (Lines{L"C:\\keep.exe"}));
  EXPECT_EQ(TempFilesInWindowsDir(), temp_before) << "the temporary file is removed";
}

TEST_F(ApprovalList, DeleteRemovesEvenAProtectedList) {
  ASSERT_TRUE(AppendApprovalLine(L"C:\\x.exe"));
  ASSERT_EQ(Read().size(), 1u);
  ::SetFileAttributesW(ApprovalListPath().c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_FALSE(ApprovalListPresent()) << "a hidden or system list is not found by the scanners";
  DeleteApprovalList();
  EXPECT_EQ(::GetFileAttributesW(ApprovalListPath().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Read().empty());
}

TEST(ClassifyApprovalLine, SortsLinesIntoForms) {
  struct Case {
    std::wstring line;
    EntryForm form;
    bool blocked;
    std::wstring text;
  };
  const Case cases[] = {
      {L"C:\\Tools\\upd.exe", EntryForm::Program, false, L"C:\\Tools\\upd.exe"},
      {L"-C:\\Tools\\upd.exe /min", EntryForm::Program, true, L"-C:\\Tools\\upd.exe /min"},
      {L"Host: 127.0.0.1 ads.example", EntryForm::Host, false, L"127.0.0.1 ads.example"},
      {L"-Host: 127.0.0.1 ads.example ", EntryForm::Host, true, L"127.0.0.1 ads.example"},
      {L"Host: x", EntryForm::None, false, L""},          // 7 characters: too short
      {L"Host:  abcd", EntryForm::Host, false, L"abcd"},  // 11 characters
      {L"Service: C:\\svc.exe -k", EntryForm::Service, false, L"C:\\svc.exe -k"},
      {L"-Service: %SystemRoot%\\s.exe", EntryForm::Service, true, L"%SystemRoot%\\s.exe"},
      {L"Service:", EntryForm::None, false, L""},  // never a program path
      {L"xService: C:\\a.exe", EntryForm::None, false, L""},  // names "Service:" early
      {L" Host: 1.2.3.4 h", EntryForm::None, false, L""},     // in another shape
      {L"C:\\Host:\\a.exe", EntryForm::None, false, L""},     // "Host:" within nine characters
      {L"C:\\Tools\\Host: a.exe", EntryForm::Program, false, L"C:\\Tools\\Host: a.exe"},
      {L"host: 1.2.3.4 lower", EntryForm::Program, false, L"host: 1.2.3.4 lower"},  // exact case
      {L"", EntryForm::None, false, L""},
      {L"    ", EntryForm::None, false, L""},
      {L"-", EntryForm::Program, true, L"-"},
  };
  for (const auto& c : cases) {
    const auto got = ClassifyApprovalLine(c.line);
    EXPECT_EQ(got.form, c.form) << "[" << testing::PrintToString(c.line) << "]";
    if (got.form == EntryForm::None) continue;
    EXPECT_EQ(got.blocked, c.blocked) << testing::PrintToString(c.line);
    EXPECT_EQ(got.text, c.text) << testing::PrintToString(c.line);
  }
}

}  // namespace
}  // namespace kelvo
