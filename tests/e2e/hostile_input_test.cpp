// The real Kelvo.exe against input a careless or hostile program leaves behind: registry values
// that hold no single text or hold more than one, very long values, file names the system code
// page cannot hold.

#include "guard/quarantine.h"
#include "tests/e2e/kelvo_end_to_end.h"
#include "tests/support/saved_folder.h"

namespace kelvo {
namespace {

using namespace std::string_literals;
using test::RawRegValue;

// Relative to HKEY_CURRENT_USER; every value SetRun writes here is kept first, so it is put back
// after the test.
constexpr wchar_t kUserRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Takes the UTF-16 units of `text` as they stand and adds no terminator, so L"ab" gives 4 bytes;
// callers append L'\0' themselves and use the s suffix so that inner nulls stay part of `text`.
RawRegValue Stored(DWORD type, std::wstring_view text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.data());
  return {type, {first, first + text.size() * sizeof(wchar_t)}};
}

// Only the startup locations are guarded; the Run values a test makes are put back after it.
class HostileInput : public KelvoEndToEnd {
 protected:
  // The base fixture has already turned every guard off and saved the approval list, so only the
  // startup guard runs here and the list removed here comes back after the test.
  HostileInput() {
    Set(L"Startup", L"1");
    test::RemovePath(ApprovalList());
  }

  // Sets a Run value; the value as it was before the test comes back at its end.
  void SetRun(const wchar_t* name, const RawRegValue& value) {
    // insert(...).second is true only for a name's first SetRun in a test, so the value kept is
    // the one from before the test, not one the test wrote earlier.
    if (kept_.insert(name).second) Keep(HKEY_CURRENT_USER, kUserRun, name);
    ASSERT_TRUE(test::PutRegValue(HKEY_CURRENT_USER, kUserRun, name, value.type,
                                  value.data.data(), value.data.size()));
  }
  // A missing value comes back as a default-made RawRegValue, so comparing it with an expected
  // value simply fails.
  static RawRegValue Run(const wchar_t* name) {
    return test::GetRegValue(HKEY_CURRENT_USER, kUserRun, name).value_or(RawRegValue{});
  }

 private:
  std::set<std::wstring> kept_;
};

TEST_F(HostileInput, RunValuesKeepTheirTypeAndBytesThroughDenyAndUninstall) {
  // Values that start nothing: never asked about, never touched.
  const RawRegValue binary = Stored(REG_BINARY, L"C:\\Tools\\bin.exe");
  // The s suffix keeps the inner nulls: two strings and the closing double null.
  const RawRegValue multi = Stored(REG_MULTI_SZ, L"C:\\Tools\\m.exe\0C:\\Tools\\n.exe\0\0"s);
  const BYTE number_bytes[] = {0x43, 0, 0x3a, 0};
  const RawRegValue number{REG_DWORD, {std::begin(number_bytes), std::end(number_bytes)}};
  // Values that start a program: denied, then given back by the uninstall.
  const RawRegValue expand = Stored(REG_EXPAND_SZ, L"%SystemRoot%\\kelvo-e2e.exe /s\0"s);
  // The command ends at the first null; the text after it must survive the denial.
  const RawRegValue nul = Stored(REG_SZ, L"C:\\Tools\\kelvo-nul.exe\0and what follows\0"s);
  SetRun(L"Kelvo E2E Binary", binary);
  SetRun(L"Kelvo E2E Multi", multi);
  SetRun(L"Kelvo E2E Number", number);
  SetRun(L"Kelvo E2E Expand", expand);
  SetRun(L"Kelvo E2E Nul", nul);

  // Only the REG_EXPAND_SZ and REG_SZ values raise alerts; an alert about any of the other three
  // would show up in seen.
  const auto seen = RunAnswering(L"/shell", {L"Kelvo E2E Expand", L"Kelvo E2E Nul"});
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"Kelvo E2E Expand", L"Kelvo E2E Nul"}));
  // A denial puts '-' in front of the stored text and keeps the type and every byte, the inner
  // null included.
  EXPECT_EQ(Run(L"Kelvo E2E Expand"), Stored(REG_EXPAND_SZ, L"-%SystemRoot%\\kelvo-e2e.exe /s\0"s));
  EXPECT_EQ(Run(L"Kelvo E2E Nul"), Stored(REG_SZ, L"-C:\\Tools\\kelvo-nul.exe\0and what follows\0"s));
  // The list holds the text only up to its first null, with '-' marking a denial and %SystemRoot%
  // left unexpanded.
  EXPECT_EQ(ApprovalLines(), (std::vector<std::wstring>{L"-%SystemRoot%\\kelvo-e2e.exe /s",
                                                        L"-C:\\Tools\\kelvo-nul.exe"}));

  EXPECT_TRUE(RunAnswering(L"/shell").empty()) << "the next pass is silent";
  // The uninstall strips the '-' again without an alert, so all five values, touched or not, must
  // match their original type and bytes.
  EXPECT_TRUE(RunAnswering(L"/uninstall", {}, /*uninstall=*/true).empty());
  EXPECT_EQ(Run(L"Kelvo E2E Expand"), expand);
  EXPECT_EQ(Run(L"Kelvo E2E Nul"), nul);
  EXPECT_EQ(Run(L"Kelvo E2E Binary"), binary);
  EXPECT_EQ(Run(L"Kelvo E2E Multi"), multi);
  EXPECT_EQ(Run(L"Kelvo E2E Number"), number);
}

TEST_F(HostileInput, AMegabyteRunValueIsAskedAboutOnceAndThenSettled) {
  // 1 << 20 is 1,048,576 'x' characters, so the value is over 2 MB of UTF-16.
  const std::wstring command = L"C:\\Tools\\kelvo-huge.exe " + std::wstring(1 << 20, L'x');
  SetRun(L"Kelvo E2E Huge", Stored(REG_SZ, command + L'\0'));

  EXPECT_EQ(RunAnswering(L"/shell", {L"Kelvo E2E Huge"}),
            std::vector<std::wstring>{L"Kelvo E2E Huge"});
  // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print the multi-megabyte values.
  EXPECT_TRUE(Run(L"Kelvo E2E Huge") == Stored(REG_SZ, L"-" + command + L'\0'));
  EXPECT_TRUE(ApprovalLines() == std::vector<std::wstring>{L"-" + command});

  // Written back by the program that made it: blocked again without a question.
  SetRun(L"Kelvo E2E Huge", Stored(REG_SZ, command + L'\0'));
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
  EXPECT_TRUE(Run(L"Kelvo E2E Huge") == Stored(REG_SZ, L"-" + command + L'\0'));
}

TEST_F(HostileInput, StrayLineEndsInTheListApproveNothing) {
  SetRun(L"Kelvo E2E Updater", Stored(REG_SZ, std::wstring(L"C:\\Tools\\upd.exe /min") + L'\0'));
  // Bare carriage returns and an inner null byte sit around a stray "upd". Read as a line of its
  // own, "upd" would approve the updater's command, which contains it, yet the test still expects
  // the question.
  const std::string damaged = "ZZZZZZZZ\rupd\rZZZZZZZZ\r\nabc\0x\r\n"s;
  ASSERT_TRUE(test::WriteBytes(ApprovalList(), damaged));

  EXPECT_EQ(RunAnswering(L"/shell", {L"Kelvo E2E Updater"}),
            std::vector<std::wstring>{L"Kelvo E2E Updater"});
  EXPECT_EQ(Run(L"Kelvo E2E Updater"),
            Stored(REG_SZ, std::wstring(L"-C:\\Tools\\upd.exe /min") + L'\0'));
  // The damaged bytes stay as they were; the denial is appended after their closing \r\n.
  EXPECT_EQ(test::ReadAllBytes(ApprovalList()), damaged + "-C:\\Tools\\upd.exe /min\r\n");
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
}

TEST_F(HostileInput, AValueWithALineBreakCannotSlipALineIntoTheList) {
  // Recorded as it stands, the value would add the line "upd", which approves every command
  // that contains it.
  const std::wstring value = L"C:\\Tools\\evil.exe\r\nupd";
  SetRun(L"Kelvo E2E Break", Stored(REG_SZ, value + L'\0'));
  // Contains "upd", so a line "upd" slipped in by the broken value would approve it without a
  // question.
  SetRun(L"Kelvo E2E Other", Stored(REG_SZ, std::wstring(L"C:\\Tools\\upd.exe") + L'\0'));
  // An existing line means the denial is appended to it, and this line must stay first.
  ASSERT_TRUE(test::WriteBytes(ApprovalList(), "C:\\Elsewhere\\x.exe\r\n"));

  std::vector<std::wstring> warnings;
  // Break is answered Deny, but its decision cannot be recorded, so the pass warns instead of
  // changing the value.
  const auto seen =
      RunAnswering(L"/shell", {L"Kelvo E2E Break", L"Kelvo E2E Other"}, false, &warnings);
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"Kelvo E2E Break", L"Kelvo E2E Other"}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], L"its text holds a line break or another control character"))
      << ToUtf8(warnings[0]);
  EXPECT_EQ(Run(L"Kelvo E2E Break"), Stored(REG_SZ, value + L'\0')) << "nothing changed";
  EXPECT_EQ(ApprovalLines(),
            (std::vector<std::wstring>{L"C:\\Elsewhere\\x.exe", L"-C:\\Tools\\upd.exe"}));
}

// The Startup folders and the quarantine folder are put back after each test as well.
class HostileFolders : public HostileInput {
 protected:
  // Falls back to "C:\nowhere" when the key holds no such value, so each SavedFolder gets a path.
  static std::wstring Folder(HKEY root, const wchar_t* name) {
    return test::GetRegString(root, kShellFolders, name).value_or(L"C:\\nowhere");
  }
  static std::string Bytes(const std::wstring& path) {
    return test::ReadAllBytes(path).value_or("<none>");
  }
  // Find gives the path of the quarantined copy of `path`, or an empty string when there is none.
  static std::string Quarantined(const std::wstring& path) {
    const std::wstring copy = Quarantine().Find(path);
    return copy.empty() ? "<none>" : Bytes(copy);
  }

  // Made after the base fixture, in this order; each saved folder is put back after the test.
  test::SavedFolder quarantine_{QuarantineFolderPath()};
  test::SavedFolder user_{Folder(HKEY_CURRENT_USER, L"Startup")};
  test::SavedFolder common_{Folder(HKEY_LOCAL_MACHINE, L"Common Startup")};
  // A scratch folder with a non-ASCII name, so the commands of the Run values that start its
  // programs are non-ASCII too.
  test::ScratchFolder programs_{L"C:\\Kelvo E2E \u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B"};
};

TEST_F(HostileFolders, NamesOutsideTheCodePageAreDecidedOnceAndComeBackUnderTheirOwnNames) {
  const std::wstring approved = user_.File(L"\u041F\u0443\u0441\u043A.lnk");      // Russian
  const std::wstring denied = user_.File(L"\u65E5\u672C\u8A9E.lnk");               // Japanese
  const std::wstring denied_too = common_.File(L"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1.lnk");  // Greek
  for (const auto& path : {approved, denied, denied_too}) {
    // Each shortcut holds its own path, so a file found later in a folder or in quarantine shows
    // which one it was.
    ASSERT_TRUE(test::WriteBytes(path, "shortcut " + ToUtf8(path)));
  }
  const std::wstring program = programs_.File(L"\u0437\u0430\u043F\u0443\u0441\u043A.exe");
  ASSERT_TRUE(test::WriteBytes(program, "MZ"));
  SetRun(L"Kelvo E2E Unicode", Stored(REG_SZ, program + L" /min" + L'\0'));
  const std::wstring blocked_command = programs_.File(L"\u65E5\u672C.exe") + L" -q";
  const RawRegValue blocked_value = Stored(REG_SZ, blocked_command + L'\0');
  SetRun(L"Kelvo E2E Unicode Blocked", blocked_value);

  // Shortcuts are named by their full path and Run values by their value name; every other entry
  // is approved.
  const auto seen =
      RunAnswering(L"/shell", {denied, denied_too, L"Kelvo E2E Unicode Blocked"});
  for (const auto& entry : {approved, denied, denied_too, std::wstring(L"Kelvo E2E Unicode"),
                            std::wstring(L"Kelvo E2E Unicode Blocked")}) {
    EXPECT_TRUE(Saw(seen, entry)) << ToUtf8(entry);
  }
  EXPECT_EQ(seen.size(), 5u);
  // With non-ASCII lines the list is expected in UTF-8, starting with its mark.
  EXPECT_TRUE(test::ReadAllBytes(ApprovalList()).value_or("").starts_with(kUtf8Mark));
  // The approved value is recorded as its program path alone, and the denied one with its whole
  // command.
  const std::set<std::wstring> decided = {approved, L"-" + denied, L"-" + denied_too, program,
                                          L"-" + blocked_command};
  const auto lines = ApprovalLines();
  // Compared as a set because order is not checked; the size check rules out duplicates the set
  // would hide.
  EXPECT_EQ(std::set<std::wstring>(lines.begin(), lines.end()), decided);
  EXPECT_EQ(lines.size(), 5u);
  EXPECT_EQ(Run(L"Kelvo E2E Unicode Blocked"), Stored(REG_SZ, L"-" + blocked_command + L'\0'));
  EXPECT_EQ(Bytes(approved), "shortcut " + ToUtf8(approved));
  EXPECT_FALSE(test::PathIsFile(denied));
  EXPECT_EQ(Quarantined(denied), "shortcut " + ToUtf8(denied));
  EXPECT_EQ(Quarantined(denied_too), "shortcut " + ToUtf8(denied_too));

  // Settled: no question, no phantom entry, no new line.
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
  EXPECT_EQ(ApprovalLines(), lines);

  // Put back by another program: quarantined or disabled again without a question.
  ASSERT_TRUE(test::WriteBytes(denied, "put back"));
  SetRun(L"Kelvo E2E Unicode Blocked", blocked_value);
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
  EXPECT_FALSE(test::PathIsFile(denied));
  EXPECT_EQ(Quarantined(denied), "put back");
  EXPECT_EQ(Run(L"Kelvo E2E Unicode Blocked"), Stored(REG_SZ, L"-" + blocked_command + L'\0'));

  // Approved on the startup list: it comes back to its folder under its own name.
  std::vector<std::wstring> changed = lines;
  // Turns "-path" into "path" for denied_too, approving it on the list.
  std::replace(changed.begin(), changed.end(), L"-" + denied_too, denied_too);
  ASSERT_TRUE(WriteApprovalLines(changed, /*utf8=*/true));
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
  EXPECT_EQ(Bytes(denied_too), "shortcut " + ToUtf8(denied_too));

  // The uninstall brings the one still blocked back under its own name.
  EXPECT_TRUE(RunAnswering(L"/uninstall", {}, /*uninstall=*/true).empty());
  EXPECT_EQ(Bytes(denied), "put back");
  EXPECT_EQ(Run(L"Kelvo E2E Unicode Blocked"), blocked_value);
  EXPECT_FALSE(test::PathIsFile(ApprovalList()));
}

TEST_F(HostileFolders, ADecisionThatCannotBeSavedChangesNothingAndSaysSo) {
  const std::wstring link = user_.File(L"Kelvo E2E Unsaved.lnk");
  ASSERT_TRUE(test::WriteBytes(link, "shortcut"));
  SetRun(L"Kelvo E2E Unsaved", Stored(REG_SZ, std::wstring(L"C:\\Tools\\unsaved.exe /q") + L'\0'));
  const std::string list = "C:\\Elsewhere\\other.exe\r\n";
  ASSERT_TRUE(test::WriteBytes(ApprovalList(), list));
  // A read-only list makes every save of a decision fail.
  ASSERT_TRUE(::SetFileAttributesW(ApprovalList().c_str(), FILE_ATTRIBUTE_READONLY));

  // Each round sees both items again because the round before saved nothing; approving and denying
  // must both leave everything as it was.
  for (const bool approve : {true, false}) {
    SCOPED_TRACE(approve ? "Approve" : "Deny");
    std::vector<std::wstring> warnings;
    const auto seen = RunAnswering(
        L"/shell", approve ? std::set<std::wstring>{} : std::set<std::wstring>{link, L"Kelvo E2E Unsaved"},
        false, &warnings);
    EXPECT_TRUE(Saw(seen, link));
    EXPECT_TRUE(Saw(seen, L"Kelvo E2E Unsaved"));
    EXPECT_EQ(warnings.size(), 2u);
    for (const auto& text : warnings) {
      EXPECT_TRUE(Contains(text, approve ? L"Your decision to allow" : L"Your decision to block"))
          << ToUtf8(text);
      EXPECT_TRUE(Contains(text, L"could not be saved, so nothing was changed")) << ToUtf8(text);
      EXPECT_TRUE(Contains(text, ApprovalList())) << ToUtf8(text);
    }
    EXPECT_EQ(test::ReadAllBytes(ApprovalList()), list);
    EXPECT_EQ(Bytes(link), "shortcut");
    EXPECT_EQ(Run(L"Kelvo E2E Unsaved"), Stored(REG_SZ, std::wstring(L"C:\\Tools\\unsaved.exe /q") + L'\0'));
  }
  ::SetFileAttributesW(ApprovalList().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(HostileFolders, ADenyThatCannotBeCarriedOutIsKeptAndSaysSo) {
  const std::wstring link = user_.File(L"Kelvo E2E Stuck.lnk");
  ASSERT_TRUE(test::WriteBytes(link, "shortcut"));
  // A plain file stands where the quarantine folder should be.
  test::FileInPlaceOfFolder in_the_way(QuarantineFolderPath());
  ASSERT_TRUE(in_the_way.Ready());

  std::vector<std::wstring> warnings;
  const auto seen = RunAnswering(L"/shell", {link}, false, &warnings);
  EXPECT_TRUE(Saw(seen, link));
  EXPECT_EQ(Bytes(link), "shortcut") << "the file stays where it is";
  // The denial is on the list although the file could not be moved.
  EXPECT_EQ(ApprovalLines(), std::vector<std::wstring>{L"-" + link});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], L"was saved, but it could not be carried out: the quarantine "
                                    L"folder " + QuarantineFolderPath() + L" could not be made"))
      << ToUtf8(warnings[0]);

  // With the folder back, the next pass carries the decision out without a question.
  in_the_way.Restore();
  // The recorded denial lets this pass quarantine the shortcut without a question.
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
  EXPECT_FALSE(test::PathIsFile(link));
  EXPECT_EQ(Quarantined(link), "shortcut");
}

}  // namespace
}  // namespace kelvo
