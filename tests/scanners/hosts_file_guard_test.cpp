// The hosts file guard on the real hosts file of the test prefix, with real approval lists; the
// scripted presenter answers the hosts alerts and records what they showed.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_services.h"
#include "platform/text.h"
#include "scanners/hosts_file_guard.h"
#include "tests/support/saved_file.h"
#include "tests/support/saved_folder.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::ReadAllBytes;
using test::WriteBytes;

constexpr AlertAnswer kApprove = AlertAnswer::Approve;
constexpr AlertAnswer kDeny = AlertAnswer::Deny;

std::wstring SystemHosts() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\drivers\\etc\\hosts";
}

std::wstring WindowsHosts() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetWindowsDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\hosts";
}

std::string ListBytes() { return ReadAllBytes(ApprovalListPath()).value_or(""); }

// The hosts files at both places, their ".tmp" companions and the approval list are put back
// at the end; every test starts without a list.
class HostsFileGuard : public ::testing::Test {
 protected:
  HostsFileGuard() { test::RemovePath(ApprovalListPath()); }
  ~HostsFileGuard() override {
    for (const std::wstring& path : {hosts_, WindowsHosts()}) {
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  // One run of the guard with these answers to its alerts; every answer must be used. The
  // hosts lines it asked about, in order.
  std::vector<std::wstring> Guard(std::vector<AlertAnswer> answers = {}) {
    test::ScriptedAlertPresenter presenter;
    for (AlertAnswer answer : answers) presenter.ExpectHostEntry(answer);
    GuardContext context{state_, presenter};
    GuardHostsFile(context);
    EXPECT_EQ(presenter.Unanswered(), 0u) << "alerts expected but not shown";
    warnings_ = presenter.Warnings();
    std::vector<std::wstring> asked;
    for (const HostsAlertRequest& request : presenter.SeenHostEntries()) {
      EXPECT_EQ(request.HostLocation, location_);
      asked.push_back(request.HostEntry);
    }
    return asked;
  }

  std::wstring hosts_ = SystemHosts();
  std::wstring location_ = hosts_;
  test::SavedFile saved_hosts_{hosts_};
  test::SavedFile saved_tmp_{hosts_ + L".tmp"};
  test::SavedFile saved_windows_hosts_{WindowsHosts()};
  test::SavedFile saved_windows_tmp_{WindowsHosts() + L".tmp"};
  test::SavedFile saved_list_{ApprovalListPath()};
  GuardState state_;
  std::vector<std::wstring> warnings_;  // the warnings of the last run
};

TEST_F(HostsFileGuard, AsksOnlyAboutActiveLinesThatAreNotLocalhostOnly) {
  const struct {
    const char* line;
    bool asks;
  } cases[] = {
      {"127.0.0.1       localhost", false},
      {"::1 localhost", false},
      {"1.2.3.4 localhost.example", false},
      {"127.0.0.1 localhost localhost.localdomain # this computer", false},
      {"127.0.0.1\tlocalhost", true},               // only a blank before localhost counts
      {"6.6.6.6 bank.example localhost", true},     // a foreign name beside localhost
      {"6.6.6.6 bank.example # localhost", true},   // localhost only in the comment
      {"6.6.6.6 localhost bank.example", true},
      {" localhost", true},                         // no address: no host name at all
      {"# 127.0.0.1 ads.example", false},
      {"    # indented comment", false},
      {"     ", false},
      {"", false},
      {"\t# comment indented with a tab", true},
      {"127.0.0.1 ads.example", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::RemovePath(ApprovalListPath());
    ASSERT_TRUE(WriteBytes(hosts_, std::string(c.line) + "\r\n"));
    const auto asked = Guard(c.asks ? std::vector{kApprove} : std::vector<AlertAnswer>{});
    if (c.asks) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], FromAnsi(c.line)) << "the line as read, untrimmed";
      EXPECT_EQ(state_.CurrentItemPath, hosts_);
    }
  }
}

TEST_F(HostsFileGuard, DecisionsAreRecordedAndDeniedLinesCommentedOut) {
  ASSERT_TRUE(WriteBytes(hosts_,
                         "# hosts\r\n"
                         "127.0.0.1 localhost\r\n"
                         "127.0.0.1 ads.example\r\n"
                         "10.0.0.1 keep.example\r\n"
                         "127.0.0.1 ads.example\r\n"       // identical: known after the first
                         "127.0.0.1 ads.example.org\r\n"   // contains the denied text
                         "# 127.0.0.1 ads.example\r\n"));  // a comment stays as it is

  EXPECT_EQ(Guard({kDeny, kApprove, kApprove}),
            (std::vector<std::wstring>{L"127.0.0.1 ads.example", L"10.0.0.1 keep.example",
                                       L"127.0.0.1 ads.example.org"}));
  EXPECT_EQ(state_.DeniedHosts, (std::vector<std::wstring>{L"", L"127.0.0.1 ads.example"}));
  EXPECT_EQ(ListBytes(),
            "-Host: 127.0.0.1 ads.example\r\n"
            "Host: 10.0.0.1 keep.example\r\n"
            "Host: 127.0.0.1 ads.example.org\r\n");
  const std::string rewritten =
      "# hosts\r\n"
      "127.0.0.1 localhost\r\n"
      "#127.0.0.1 ads.example\r\n"
      "10.0.0.1 keep.example\r\n"
      "#127.0.0.1 ads.example\r\n"
      "#127.0.0.1 ads.example.org\r\n"
      "# 127.0.0.1 ads.example\r\n";
  EXPECT_EQ(ReadAllBytes(hosts_), rewritten);
  EXPECT_EQ(ReadAllBytes(hosts_ + L".tmp"), rewritten) << "the temporary file stays";

  // The next run asks nothing, changes nothing and starts a fresh list of denials.
  EXPECT_TRUE(Guard().empty());
  EXPECT_EQ(state_.DeniedHosts, std::vector<std::wstring>{L""});
  EXPECT_EQ(ReadAllBytes(hosts_), rewritten);

  // A program writes the denied line back: the "-Host: " line knows it, so it is neither asked
  // about nor commented out again.
  ASSERT_TRUE(WriteBytes(hosts_, "127.0.0.1 ads.example\r\n"));
  EXPECT_TRUE(Guard().empty());
  EXPECT_EQ(ReadAllBytes(hosts_), "127.0.0.1 ads.example\r\n");
}

// The rewrite starts from the file as it is once the alerts are answered: a line another program
// added while the person was deciding stays.
TEST_F(HostsFileGuard, TheRewriteKeepsALineAddedWhileAnAlertWasOpen) {
  class WritingPresenter : public test::ScriptedAlertPresenter {
   public:
    explicit WritingPresenter(std::wstring path) : path_(std::move(path)) {}
    AlertAnswer PresentHostEntry(const HostsAlertRequest& request) override {
      EXPECT_TRUE(WriteBytes(path_, "127.0.0.1 ads.example\r\n10.1.1.1 added.example\r\n"));
      return ScriptedAlertPresenter::PresentHostEntry(request);
    }

   private:
    std::wstring path_;
  };
  ASSERT_TRUE(WriteBytes(hosts_, "127.0.0.1 ads.example\r\n"));
  WritingPresenter presenter(hosts_);
  presenter.ExpectHostEntry(kDeny);
  GuardContext context{state_, presenter};
  GuardHostsFile(context);
  EXPECT_EQ(ReadAllBytes(hosts_), "#127.0.0.1 ads.example\r\n10.1.1.1 added.example\r\n");
}

// A decision is recorded before it counts: one that cannot be saved comments nothing out, and
// the user is told.
// An answer whose line the list cannot take: allowing changes nothing (the line is asked about
// again), blocking is carried out all the same, since a commented-out line needs no record to
// stay blocked. Either way the user is told. The list here is read-only, or refuses a line with
// a control character, which another program could have slipped into the hosts file.
TEST_F(HostsFileGuard, AnAnswerThatCannotBeSavedIsToldAndABlockHoldsAllTheSame) {
  const std::string hosts =
      "10.0.0.3 deny.example\r\n10.0.0.4 allow.example\r\n10.0.0.5 bank.example #\x01\r\n";
  ASSERT_TRUE(WriteBytes(hosts_, hosts));
  const std::string list = "C:\\keep.exe\r\n";
  ASSERT_TRUE(WriteBytes(ApprovalListPath(), list));
  ASSERT_TRUE(::SetFileAttributesW(ApprovalListPath().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Guard({kDeny, kApprove, kApprove}).size(), 3u);
  ::SetFileAttributesW(ApprovalListPath().c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(ListBytes(), list);
  EXPECT_EQ(ReadAllBytes(hosts_), "#" + hosts.substr(0, hosts.find("10.0.0.5")) +
                                      "10.0.0.5 bank.example #\x01\r\n");
  const std::wstring not_written = L"\n\nThe approval list " + ApprovalListPath() +
                                   L" could not be written: " + SystemErrorText(5) + L".";
  ASSERT_EQ(warnings_.size(), 3u);
  EXPECT_EQ(warnings_[0], L"Torvane Pro: \"10.0.0.3 deny.example\" is blocked, but your decision "
                          L"could not be saved, so the startup list will not show it." +
                              not_written);
  EXPECT_TRUE(StartsWith(warnings_[1], L"Torvane Pro: Your decision to allow \"10.0.0.4 "
                                       L"allow.example\" could not be saved, so nothing was "
                                       L"changed." + not_written))
      << ToUtf8(warnings_[1]);

  // With a list that can be written, the line with the control character is still blocked.
  ASSERT_TRUE(WriteBytes(hosts_, "10.0.0.5 bank.example #\x01\r\n"));
  EXPECT_EQ(Guard({kDeny}).size(), 1u);
  EXPECT_EQ(ReadAllBytes(hosts_), "#10.0.0.5 bank.example #\x01\r\n");
  EXPECT_EQ(ListBytes(), list);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_TRUE(EndsWith(warnings_[0], L"its text holds a line break or another control character."))
      << ToUtf8(warnings_[0]);
}

TEST_F(HostsFileGuard, AnyListLineContainingTheLineKnowsItWithoutRegardToCaseOrOuterBlanks) {
  const struct {
    const char* list;
    const char* hosts_line;
    bool known;
  } cases[] = {
      {"Host: 127.0.0.1 ads.example\r\n", "127.0.0.1 ads.example", true},
      {"-Host: 127.0.0.1 ADS.example\r\n", "  127.0.0.1 ads.EXAMPLE  ", true},
      {"C:\\odd\\127.0.0.1 ads.example.exe\r\n", "127.0.0.1 ads.example", true},
      {"Host: 127.0.0.1 ads\r\n", "127.0.0.1 ads.example", false},
      {"Host: 127.0.0.1  ads.example\r\n", "127.0.0.1 ads.example", false},  // inner blanks count
      {"", "127.0.0.1 ads.example", false},  // no list: nothing is known
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.hosts_line);
    test::RemovePath(ApprovalListPath());
    if (*c.list) {
      ASSERT_TRUE(WriteBytes(ApprovalListPath(), c.list));
    }
    ASSERT_TRUE(WriteBytes(hosts_, std::string(c.hosts_line) + "\r\n"));
    EXPECT_EQ(Guard(c.known ? std::vector<AlertAnswer>{} : std::vector{kApprove}).size(),
              c.known ? 0u : 1u);
  }
}

TEST_F(HostsFileGuard, ShortDenialsCommentOutNothing) {
  ASSERT_TRUE(WriteBytes(hosts_, "abcd\r\nabcd.example 1.2.3.4\r\n"));
  EXPECT_EQ(Guard({kDeny, kApprove}).size(), 2u);
  EXPECT_EQ(ListBytes(), "-Host: abcd\r\nHost: abcd.example 1.2.3.4\r\n");
  EXPECT_EQ(ReadAllBytes(hosts_), "abcd\r\nabcd.example 1.2.3.4\r\n");
}

TEST_F(HostsFileGuard, UntouchedLinesKeepTheirBytesAndEveryLineEndsInCrLf) {
  // Bytes above 127 (a code-page letter and a UTF-8 sequence), lone LF and CR line ends, and a
  // last line without an end.
  ASSERT_TRUE(WriteBytes(hosts_,
                         "# caf\xE9 \xC3\xA9t\xC3\xA9\n"
                         "10.0.0.2 \xE9t\xE9.example\r"
                         "10.0.0.3 deny.example\r\n"
                         "# last"));
  Guard({kApprove, kDeny});
  EXPECT_EQ(ReadAllBytes(hosts_),
            "# caf\xE9 \xC3\xA9t\xC3\xA9\r\n"
            "10.0.0.2 \xE9t\xE9.example\r\n"
            "#10.0.0.3 deny.example\r\n"
            "# last\r\n");
}

TEST_F(HostsFileGuard, AReadOnlyHostsFileIsGuardedAndEndsNormal) {
  ASSERT_TRUE(WriteBytes(hosts_, "10.0.0.3 deny.example\n"));
  ASSERT_TRUE(::SetFileAttributesW(hosts_.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  Guard({kDeny});
  EXPECT_EQ(ReadAllBytes(hosts_), "#10.0.0.3 deny.example\r\n");
  const DWORD attributes = ::GetFileAttributesW(hosts_.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            0u);
}

TEST_F(HostsFileGuard, AHostsFileThatCannotBeReplacedKeepsItsContent) {
  const std::string original = "10.0.0.3 deny.example\n";
  ASSERT_TRUE(WriteBytes(hosts_, original));
  const std::wstring folder = hosts_.substr(0, hosts_.rfind(L'\\'));
  test::RemovePath(hosts_ + L".tmp");
  const auto names_before = test::FileNames(folder);
  {
    // Another program holds the file open for reading and lets nobody write, rename or delete
    // it: the guard can read it, ask and record, but not put the new content in its place.
    ASSERT_TRUE(::SetFileAttributesW(hosts_.c_str(), FILE_ATTRIBUTE_READONLY));
    const HANDLE held = ::CreateFileW(hosts_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Guard({kDeny}).size(), 1u);
    ::CloseHandle(held);
  }
  EXPECT_EQ(ReadAllBytes(hosts_), original);
  EXPECT_EQ(::GetFileAttributesW(hosts_.c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
      << "a file that was not replaced keeps its attributes";
  ASSERT_TRUE(::SetFileAttributesW(hosts_.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ListBytes(), "-Host: 10.0.0.3 deny.example\r\n");
  EXPECT_EQ(ReadAllBytes(hosts_ + L".tmp"), "#10.0.0.3 deny.example\r\n")
      << "the temporary file holds the new content";
  auto names_after = test::FileNames(folder);
  std::erase(names_after, L"hosts.tmp");
  EXPECT_EQ(names_after, names_before) << "no staging file is left behind";

  // A file nobody may even read is neither checked nor written.
  const HANDLE locked = ::CreateFileW(hosts_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteBytes(ApprovalListPath(), ""));
  test::RemovePath(hosts_ + L".tmp");
  EXPECT_TRUE(Guard().empty());
  ::CloseHandle(locked);
  EXPECT_EQ(ReadAllBytes(hosts_), original);
  EXPECT_FALSE(test::PathIsFile(hosts_ + L".tmp"));
}

TEST_F(HostsFileGuard, TheWindowsDirectoryHostsFileIsGuardedWhenTheSystemOneIsMissing) {
  ASSERT_TRUE(::DeleteFileW(hosts_.c_str()));
  ASSERT_TRUE(WriteBytes(WindowsHosts(), "10.0.0.4 old.example\r\n"));
  location_ = WindowsHosts();
  EXPECT_EQ(Guard({kDeny}), std::vector<std::wstring>{L"10.0.0.4 old.example"});
  EXPECT_EQ(state_.CurrentItemPath, WindowsHosts());
  EXPECT_EQ(ReadAllBytes(WindowsHosts()), "#10.0.0.4 old.example\r\n");
  EXPECT_FALSE(test::PathIsFile(hosts_));

  // With neither file there is nothing to guard and nothing is created.
  ASSERT_TRUE(::DeleteFileW(WindowsHosts().c_str()));
  EXPECT_TRUE(Guard().empty());
  EXPECT_FALSE(test::PathIsFile(hosts_));
  EXPECT_FALSE(test::PathIsFile(WindowsHosts()));
}

TEST_F(HostsFileGuard, RestoreModeReadsAndChangesNothing) {
  ASSERT_TRUE(WriteBytes(hosts_, "10.0.0.3 deny.example\n"));
  test::RemovePath(hosts_ + L".tmp");
  state_.RestoreMode = true;
  EXPECT_TRUE(Guard().empty());
  EXPECT_EQ(ReadAllBytes(hosts_), "10.0.0.3 deny.example\n");
  EXPECT_FALSE(test::PathIsFile(hosts_ + L".tmp"));
  EXPECT_FALSE(test::PathIsFile(ApprovalListPath()));
}

}  // namespace
}  // namespace kelvo
