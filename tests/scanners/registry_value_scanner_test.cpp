/*
 * Tests the registry value scanner by filling a scratch Run-type key, writing the approval list,
 * running one scan with scripted alert answers, and then checking the alerts raised, the values
 * left in the registry and the lines added to the list. Each Scan call builds a fresh GuardState
 * and presenter, so the only things that carry from one pass to the next are the registry and the
 * list file. A blocked value is shown by a leading "-" on its text, plus a "_kvdisabled" suffix
 * for the screen saver, and restore mode takes these off again. Raw byte comparisons check that
 * every write keeps the value's type and any bytes after the first NUL.
 */
#include "scanners/registry_value_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_helpers.h"
#include "platform/text.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_alert_presenter.h"
#include "trust/approval_list.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::GetRegValue;
using test::PutRegString;
using test::PutRegValue;
using test::RawRegValue;
using test::ScratchRegistryKey;
using test::ScriptedAlertPresenter;

// Answers for the scripted presenter, used one per alert in the order the scanner raises them.
constexpr AlertAnswer kApprove = AlertAnswer::Approve;
constexpr AlertAnswer kDeny = AlertAnswer::Deny;

using namespace std::string_literals;

// A value as the registry stores it: its type and its UTF-16 bytes, embedded NULs included.
RawRegValue Stored(DWORD type, std::wstring_view text) {
  // The view's wchar_t units are taken as bytes. The s-suffixed literals keep their embedded NULs,
  // so L"a\0\0"s gives three units, which is 6 bytes where wchar_t is 2 bytes as on Windows. No
  // terminator is added beyond what the view holds.
  const auto* first = reinterpret_cast<const BYTE*>(text.data());
  return {type, {first, first + text.size() * sizeof(wchar_t)}};
}

// A Run-type key of the test's own and an approval list the test writes; both put back after.
class RegistryScanTest : public ::testing::Test {
 protected:
  // list_ is constructed before key_ because it is declared first, so the existing list file is
  // saved before the body deletes it. Each test therefore starts with no list lines.
  RegistryScanTest()
      : list_(ApprovalListPath()), key_(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Run") {
    DeleteApprovalList();
  }

  void SetValue(const std::wstring& name, const std::wstring& text) {
    ASSERT_TRUE(PutRegString(key_.Root(), key_.Subkey(), name, text));
  }
  // A missing value reads as "<missing>", so a comparison against an expected text fails with a
  // readable message instead of touching an empty optional.
  std::wstring Value(const std::wstring& name) {
    return GetRegString(key_.Root(), key_.Subkey(), name).value_or(L"<missing>");
  }
  void WriteList(const std::vector<std::wstring>& lines) {
    ASSERT_TRUE(RewriteApprovalList(lines));
  }
  // Dereferences the result unchecked, so callers use it only after a scan or WriteList has left a
  // list file to read.
  std::vector<std::wstring> List() { return *ReadApprovalLines(); }
  void SetRaw(const std::wstring& name, const RawRegValue& value) {
    ASSERT_TRUE(PutRegValue(key_.Root(), key_.Subkey(), name, value.type, value.data.data(),
                            value.data.size()));
  }
  RawRegValue Raw(const std::wstring& name) {
    // An absent value reads as REG_NONE with no bytes, which never equals any stored case.
    return GetRegValue(key_.Root(), key_.Subkey(), name).value_or(RawRegValue{REG_NONE, {}});
  }

  // One scan of the key (or of one value of it) with the given answers for its alerts.
  std::vector<AlertRequest> Scan(std::initializer_list<AlertAnswer> answers,
                                 const std::wstring& value_name = L"", bool restoring = false) {
    // The presenter hands out the given answers in order and records every request it sees. Scan
    // returns that record.
    ScriptedAlertPresenter presenter(answers);
    GuardState state;
    if (restoring) state.RestoreMode = true;
    GuardContext context{state, presenter};
    ScanRegistryValues(context, key_.Path(), value_name);
    // A nonzero count means the scanner raised fewer alerts than answers were scripted.
    EXPECT_EQ(presenter.Unanswered(), 0u) << "fewer alerts than expected";
    last_path_ = state.CurrentItemPath;
    return presenter.Seen();
  }

  test::SavedFile list_;
  ScratchRegistryKey key_;
  std::wstring last_path_;
};

// A key that does not exist and a key with no values both raise nothing with an empty script. The
// unnamed default value is neither asked about nor changed.
TEST_F(RegistryScanTest, MissingOrEmptyKeysAndTheDefaultValueRaiseNothing) {
  GuardState state;
  ScriptedAlertPresenter presenter;
  GuardContext context{state, presenter};
  ScanRegistryValues(context, L"HKEY_CURRENT_USER\\Software\\Kelvo Tests\\No Such Key", L"");
  Scan({});
  SetValue(L"", L"C:\\Tools\\default.exe");
  Scan({});
  EXPECT_EQ(Value(L""), L"C:\\Tools\\default.exe");
}

// Every case must settle without an alert. For example, the line "  tool.exe  " is lowercased and
// trimmed to "tool.exe", which occurs in "c:\tools\tool.exe /q", so the value is approved and left
// as it is. When a blocking and an approving line both fit, the earlier line wins:
// "-C:\Tools\a.exe" listed first blocks the enabled value. Empty and blank lines are skipped.
TEST_F(RegistryScanTest, TheFirstSettlingListLineDecidesSilently) {
  const struct {
    const wchar_t* stored;
    std::vector<std::wstring> lines;
    const wchar_t* after;
  } cases[] = {
      {L"C:\\Tools\\x.exe /s", {L"-C:\\Tools\\x.exe /s"}, L"-C:\\Tools\\x.exe /s"},
      {L"-C:\\Tools\\x.exe", {L"C:\\Tools\\x.exe"}, L"C:\\Tools\\x.exe"},
      {L"C:\\Tools\\TOOL.EXE /q", {L"  tool.exe  "}, L"C:\\Tools\\TOOL.EXE /q"},
      {L"-C:\\Tools\\x.exe", {L"-C:\\Tools\\x.exe"}, L"-C:\\Tools\\x.exe"},
      {L"C:\\Tools\\a.exe", {L"", L"   ", L"C:\\Tools\\a.exe", L"-C:\\Tools\\a.exe"},
       L"C:\\Tools\\a.exe"},
      {L"C:\\Tools\\a.exe", {L"-C:\\Tools\\a.exe", L"C:\\Tools\\a.exe"}, L"-C:\\Tools\\a.exe"},
      {L"-C:\\Tools\\a.exe", {L"-C:\\Tools\\a.exe", L"C:\\Tools\\a.exe"}, L"-C:\\Tools\\a.exe"},
      {L"-C:\\Tools\\a.exe", {L"C:\\Tools\\a.exe", L"-C:\\Tools\\a.exe"}, L"C:\\Tools\\a.exe"},
      // A command that runs through rundll32 comes back whole when it is enabled or blocked.
      {L"rundll32.exe C:\\Tools\\x.dll,Run", {L"-rundll32.exe C:\\Tools\\x.dll,Run"},
       L"-rundll32.exe C:\\Tools\\x.dll,Run"},
      {L"-rundll32.exe C:\\Tools\\x.dll,Run", {L"C:\\Tools\\x.dll"},
       L"rundll32.exe C:\\Tools\\x.dll,Run"},
      {L"-rundll32.exe C:\\Tools\\x.dll,Run", {L"-rundll32.exe C:\\Tools\\x.dll,Run"},
       L"-rundll32.exe C:\\Tools\\x.dll,Run"},
  };
  // The same value name is reused and the list is rewritten each time, so each case sees only its
  // own lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(L"stored ") + c.stored);
    SetValue(L"Entry", c.stored);
    WriteList(c.lines);
    EXPECT_TRUE(Scan({}).empty());
    EXPECT_EQ(Value(L"Entry"), c.after);
  }
}

// With no list the value is unknown. Denying it prepends "-" and records the whole command,
// arguments included, as a blocking line.
TEST_F(RegistryScanTest, AnUnknownValueIsAskedAboutAndTheAnswerIsKept) {
  SetValue(L"Updater", L"C:\\Tools\\upd.exe /min");

  const auto seen = Scan({kDeny});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, L"NEW PROGRAM ALERT");
  EXPECT_EQ(seen[0].ItemName, L"Updater") << "the file does not exist: the value's name";
  EXPECT_EQ(seen[0].EntryName, L"Updater");
  EXPECT_EQ(seen[0].SourceLocation, key_.Path());
  EXPECT_EQ(Value(L"Updater"), L"-C:\\Tools\\upd.exe /min");
  EXPECT_EQ(List(), std::vector<std::wstring>{L"-C:\\Tools\\upd.exe /min"});

  // On the next pass the dashed value meets its own dashed line and stays blocked. Once it is set
  // back to the enabled text, the same line blocks it again without an alert.
  EXPECT_TRUE(Scan({}).empty()) << "the decision settles the next pass";
  SetValue(L"Updater", L"C:\\Tools\\upd.exe /min");
  EXPECT_TRUE(Scan({}).empty());
  EXPECT_EQ(Value(L"Updater"), L"-C:\\Tools\\upd.exe /min") << "blocked again, silently";
}

// Approving First records "C:\Tools\same.exe" without the "/a" argument. That line then approves
// Second in the same pass by containment, so only First and Third are asked about.
TEST_F(RegistryScanTest, ALineAppendedByOneAlertCountsForTheNextValue) {
  SetValue(L"First", L"C:\\Tools\\same.exe /a");
  SetValue(L"Second", L"C:\\Tools\\same.exe /b");
  SetValue(L"Third", L"C:\\Tools\\other.exe");
  const auto seen = Scan({kApprove, kDeny});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].EntryName, L"First");
  EXPECT_EQ(seen[1].EntryName, L"Third");
  EXPECT_EQ(List(), (std::vector<std::wstring>{L"C:\\Tools\\same.exe", L"-C:\\Tools\\other.exe"}));
}

// Restore mode removes the dash from Blocked even though no list line names it, and from the
// rundll32 command as a whole. It ignores the blocking line for Fresh and raises no alerts.
TEST_F(RegistryScanTest, RestoreModeOnlyEnablesWhatWasDisabled) {
  SetValue(L"Blocked", L"-C:\\x.exe");
  SetValue(L"Fresh", L"C:\\Tools\\new.exe");
  SetValue(L"Pipe", L"-rundll32.exe C:\\Tools\\x.dll,Run");
  WriteList({L"-C:\\Tools\\new.exe"});
  EXPECT_TRUE(Scan({}, L"", /*restoring=*/true).empty());
  EXPECT_EQ(Value(L"Blocked"), L"C:\\x.exe");
  EXPECT_EQ(Value(L"Fresh"), L"C:\\Tools\\new.exe") << "restore mode blocks nothing";
  EXPECT_EQ(Value(L"Pipe"), L"rundll32.exe C:\\Tools\\x.dll,Run");
}

// Denying the screen saver writes both the "-" and the "_kvdisabled" suffix, while the list line
// carries only the dash. An enabled value matched by that line is re-blocked with the suffix, and
// restore removes both.
TEST_F(RegistryScanTest, ScreenSaverGetsItsTitleAndItsDisabledSuffix) {
  SetValue(L"SCRNSAVE.EXE", L"C:\\WINDOWS\\system32\\stars.scr");
  const auto seen = Scan({kDeny}, L"SCRNSAVE.EXE");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, L"NEW SCREEN SAVER ALERT");
  EXPECT_EQ(Value(L"SCRNSAVE.EXE"), L"-C:\\WINDOWS\\system32\\stars.scr_kvdisabled");
  EXPECT_EQ(List(), std::vector<std::wstring>{L"-C:\\WINDOWS\\system32\\stars.scr"});

  SetValue(L"SCRNSAVE.EXE", L"C:\\WINDOWS\\system32\\stars.scr");
  EXPECT_TRUE(Scan({}, L"SCRNSAVE.EXE").empty());
  EXPECT_EQ(Value(L"SCRNSAVE.EXE"), L"-C:\\WINDOWS\\system32\\stars.scr_kvdisabled");

  Scan({}, L"SCRNSAVE.EXE", /*restoring=*/true);
  EXPECT_EQ(Value(L"SCRNSAVE.EXE"), L"C:\\WINDOWS\\system32\\stars.scr");
}

// The value with the scanner's own entry name passes whatever its path, and notepad.exe in the
// Windows folder passes as known good. The unsigned system library is the only alert.
TEST_F(RegistryScanTest, OwnEntriesAndKnownGoodFilesPassButLookalikesDoNot) {
  SetValue(L"Torvane Pro", L"C:\\Evil\\anything.exe");
  SetValue(L"KnownGood", GetWindowsDir() + L"\\notepad.exe");
  // A Wine system library says "Microsoft Corporation" but carries no signature: not trusted.
  SetValue(L"Unsigned", GetSystemDir() + L"\\comctl32.dll");
  auto seen = Scan({kApprove});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].EntryName, L"Unsigned");

  // Value names ignore case in the registry, so the lookalike gets a key of its own.
  ScratchRegistryKey other(HKEY_CURRENT_USER, L"Software\\Kelvo Tests\\Other");
  // The same name in lower case is asked about, so the own-entry check compares names with case.
  PutRegString(other.Root(), other.Subkey(), L"torvane pro", L"C:\\Evil\\lower.exe");
  ScriptedAlertPresenter presenter({kApprove});
  GuardState state;
  GuardContext context{state, presenter};
  ScanRegistryValues(context, other.Path(), L"");
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].EntryName, L"torvane pro");
}

// Each bare name exists in only one of the two folders. The completed path shows in the alert's
// tip and is what Approve records.
TEST_F(RegistryScanTest, BareNamesAreCompletedWithTheSystemOrWindowsFolder) {
  test::ScratchFile in_system(GetSystemDir() + L"\\kelvo_only_here.exe");
  test::ScratchFile in_windows(GetWindowsDir() + L"\\kelvo_only_there.exe");
  SetValue(L"A", L"kelvo_only_here.exe");
  SetValue(L"B", L"kelvo_only_there.exe");
  const auto seen = Scan({kApprove, kApprove});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].FilePathTip, in_system.Path());
  EXPECT_EQ(seen[1].FilePathTip, in_windows.Path());
  EXPECT_EQ(List(), (std::vector<std::wstring>{in_system.Path(), in_windows.Path()}));
}

// The 300 blanks between program and argument still lead to one alert, and the dash goes before
// the whole padded text.
TEST_F(RegistryScanTest, LongValuesAreNotPassedOver) {
  // Blanks after the program would once have hidden the value from the guard.
  const std::wstring padded = L"C:\\Tools\\hidden.exe" + std::wstring(300, L' ') + L"/x";
  SetValue(L"Padded", padded);
  const auto seen = Scan({kDeny});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Value(L"Padded"), L"-" + padded);
}

// Every one of these values is left byte for byte unchanged and raises nothing, in guard and
// restore passes, with and without list lines whose text would match them if the bytes were read
// as a single string.
TEST_F(RegistryScanTest, ValuesThatHoldNoSingleTextStartNothingAndAreLeftAlone) {
  const BYTE number[] = {0x2d, 0, 'C', 0};
  const struct {
    const wchar_t* name;
    RawRegValue value;
  } cases[] = {
      // Bytes that read as a path when taken for UTF-16 text, with and without a "-".
      {L"Binary", Stored(REG_BINARY, L"C:\\Tools\\bin.exe")},
      {L"BinaryDash", Stored(REG_BINARY, L"-C:\\Tools\\bin.exe")},
      {L"Multi", Stored(REG_MULTI_SZ, L"C:\\Tools\\m.exe\0C:\\Tools\\n.exe\0\0"s)},
      {L"MultiDash", Stored(REG_MULTI_SZ, L"-C:\\Tools\\m.exe\0second\0\0"s)},
      {L"None", Stored(REG_NONE, L"C:\\Tools\\none.exe\0"s)},
      {L"Number", {REG_DWORD, {std::begin(number), std::end(number)}}},
      {L"Quad", {REG_QWORD, {'C', 0, ':', 0, '\\', 0, 'q', 0}}},
  };
  for (const auto& c : cases) SetRaw(c.name, c.value);
  for (const bool restoring : {false, true}) {
    SCOPED_TRACE(restoring ? "restore pass" : "guard pass");
    for (const bool with_list : {false, true}) {
      if (with_list) {
        WriteList({L"-C:\\Tools\\bin.exe", L"C:\\Tools\\m.exe", L"-C:\\Tools\\none.exe", L"C"});
      } else {
        DeleteApprovalList();
      }
      EXPECT_TRUE(Scan({}, L"", restoring).empty());
      for (const auto& c : cases) EXPECT_EQ(Raw(c.name), c.value) << c.name;
    }
    // The same holds when each value is scanned on its own by name.
    for (const auto& c : cases) EXPECT_TRUE(Scan({}, c.name, restoring).empty()) << c.name;
  }
  // A missing screen saver value raises nothing, and a binary one is neither asked about nor
  // rewritten.
  EXPECT_TRUE(Scan({}, L"SCRNSAVE.EXE").empty()) << "no such value";
  SetRaw(L"SCRNSAVE.EXE", Stored(REG_BINARY, L"C:\\x.scr"));
  EXPECT_TRUE(Scan({}, L"SCRNSAVE.EXE").empty());
  EXPECT_EQ(Raw(L"SCRNSAVE.EXE"), Stored(REG_BINARY, L"C:\\x.scr"));
}

// Checks that blocking inserts only the "-", placing it after leading blanks as Blanks shows, and
// keeps the type and the bytes after the first NUL. The recorded line is the text up to that NUL,
// with leading blanks gone and trailing blanks kept.
TEST_F(RegistryScanTest, EveryWriteChangesTheDashAloneAndKeepsTheType) {
  // Each value: as stored, and as the guard leaves it blocked.
  struct WriteCase {
    const wchar_t* name;
    RawRegValue enabled;
    RawRegValue disabled;
    const wchar_t* line;  // what Deny records
  };
  const WriteCase cases[] = {
      {L"Blanks", Stored(REG_SZ, L"  C:\\Tools\\blank.exe  \0"s),
       Stored(REG_SZ, L"  -C:\\Tools\\blank.exe  \0"s), L"-C:\\Tools\\blank.exe  "},
      {L"Expand", Stored(REG_EXPAND_SZ, L"%SystemRoot%\\kelvo-x.exe /s\0"s),
       Stored(REG_EXPAND_SZ, L"-%SystemRoot%\\kelvo-x.exe /s\0"s), L"-%SystemRoot%\\kelvo-x.exe /s"},
      {L"Nul", Stored(REG_SZ, L"C:\\Tools\\nul.exe\0after the NUL\0"s),
       Stored(REG_SZ, L"-C:\\Tools\\nul.exe\0after the NUL\0"s), L"-C:\\Tools\\nul.exe"},
  };
  // The member pointer picks which column, enabled or disabled, every value must match now.
  const auto all_are = [&](RawRegValue WriteCase::*state, const char* what) {
    for (const auto& c : cases) EXPECT_EQ(Raw(c.name), c.*state) << what << ": " << ToAnsi(c.name);
  };
  constexpr auto enabled = &WriteCase::enabled;
  constexpr auto disabled = &WriteCase::disabled;

  for (const auto& c : cases) SetRaw(c.name, c.enabled);
  EXPECT_EQ(Scan({kDeny, kDeny, kDeny}).size(), 3u);
  all_are(disabled, "denied");
  std::vector<std::wstring> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  EXPECT_EQ(List(), lines);

  // The enabled bytes are written back, and the three dashed lines block them again silently.
  for (const auto& c : cases) SetRaw(c.name, c.enabled);
  EXPECT_TRUE(Scan({}).empty());
  all_are(disabled, "blocked again");

  // Restore yields exactly the original bytes, type and tail included.
  Scan({}, L"", /*restoring=*/true);
  all_are(enabled, "restored");

  for (const auto& c : cases) SetRaw(c.name, c.disabled);
  std::vector<std::wstring> approving;
  // Approving lines are made by dropping the "-" and trimming, for example "-C:\Tools\blank.exe  "
  // becomes "C:\Tools\blank.exe". These lines then enable the dashed values.
  for (const auto& c : cases) approving.push_back(Trim(std::wstring_view(c.line).substr(1)));
  WriteList(approving);
  EXPECT_TRUE(Scan({}).empty());
  all_are(enabled, "approved again");

  // The screen saver's suffix goes behind the text and nowhere else.
  const RawRegValue saver = Stored(REG_EXPAND_SZ, L"%SystemRoot%\\kv.scr\0tail\0"s);
  // The suffix lands before the first NUL, so "kv.scr" becomes "kv.scr_kvdisabled" and the "tail"
  // string after it is kept. Restore brings back the original bytes.
  SetRaw(L"SCRNSAVE.EXE", saver);
  EXPECT_EQ(Scan({kDeny}, L"SCRNSAVE.EXE").size(), 1u);
  EXPECT_EQ(Raw(L"SCRNSAVE.EXE"), Stored(REG_EXPAND_SZ, L"-%SystemRoot%\\kv.scr_kvdisabled\0tail\0"s));
  Scan({}, L"SCRNSAVE.EXE", /*restoring=*/true);
  EXPECT_EQ(Raw(L"SCRNSAVE.EXE"), saver);
}

// A 1 MiB tail of 'x' follows each program path, and 300 lines "C:\Elsewhere\o...o.exe" of lengths
// 1 to 300 match neither value.
TEST_F(RegistryScanTest, AMegabyteValueIsDecidedAndSettledLikeAShortOne) {
  test::ScratchFolder folder(L"C:\\kelvo-tests\\huge");
  test::ScratchFile program(folder.File(L"upd.exe"), "MZ");
  const std::wstring tail = L" " + std::wstring(1 << 20, L'x');
  const std::wstring missing = folder.File(L"gone.exe") + tail;
  const std::wstring present = program.Path() + tail;
  // Lines of many lengths that settle neither value.
  std::vector<std::wstring> lines;
  for (size_t n = 1; n <= 300; ++n) lines.push_back(L"C:\\Elsewhere\\" + std::wstring(n, L'o') + L".exe");
  WriteList(lines);
  SetValue(L"Missing", missing);
  SetValue(L"Present", present);

  const auto seen = Scan({kDeny, kApprove});
  ASSERT_EQ(seen.size(), 2u);
  // EXPECT_TRUE on == reports a failure without printing both megabyte texts, as EXPECT_EQ would.
  EXPECT_TRUE(seen[0].FilePathTip == missing) << "no file: the whole command";
  // The shown path is cut to the first 55 characters followed by " . . .".
  EXPECT_EQ(seen[0].FilePath, missing.substr(0, 55) + L" . . .");
  EXPECT_EQ(seen[1].FilePathTip, program.Path());
  EXPECT_TRUE(Value(L"Missing") == L"-" + missing);
  EXPECT_TRUE(Value(L"Present") == present);
  // Deny recorded the whole dashed command, and Approve recorded only the existing program's path.
  lines.push_back(L"-" + missing);
  lines.push_back(program.Path());
  EXPECT_TRUE(List() == lines);

  EXPECT_TRUE(Scan({}).empty()) << "both settled by their lines";
  SetValue(L"Missing", missing);
  EXPECT_TRUE(Scan({}).empty());
  EXPECT_TRUE(Value(L"Missing") == L"-" + missing) << "blocked again";
  Scan({}, L"", /*restoring=*/true);
  EXPECT_TRUE(Value(L"Missing") == missing);
}

// "userinit.exe," in this exact case has everything after it cut, including a bare trailing comma.
// "Userinit.exe" with a capital letter and a value without the prefix are left untouched.
TEST_F(RegistryScanTest, UserinitIsRepairedNeverCut) {
  const struct {
    const wchar_t* stored;
    const wchar_t* after;
  } cases[] = {
      {L"C:\\WINDOWS\\system32\\userinit.exe,C:\\x.exe", L"C:\\WINDOWS\\system32\\userinit.exe"},
      {L"C:\\WINDOWS\\system32\\userinit.exe,", L"C:\\WINDOWS\\system32\\userinit.exe"},
      {L"C:\\WINDOWS\\system32\\Userinit.exe,C:\\x.exe", L"C:\\WINDOWS\\system32\\Userinit.exe,C:\\x.exe"},
      {L"C:\\x.exe", L"C:\\x.exe"},
  };
  for (const auto& c : cases) {
    SetValue(L"Userinit", c.stored);
    EXPECT_TRUE(Scan({}, L"Userinit").empty());
    EXPECT_EQ(Value(L"Userinit"), c.after) << c.stored;
  }
  // The repair keeps the value's type; a value that holds no text is no command to repair.
  SetRaw(L"Userinit", Stored(REG_EXPAND_SZ, L"%SystemRoot%\\system32\\userinit.exe,C:\\x.exe\0"s));
  Scan({}, L"Userinit");
  EXPECT_EQ(Raw(L"Userinit"), Stored(REG_EXPAND_SZ, L"%SystemRoot%\\system32\\userinit.exe\0"s));
  const RawRegValue binary = Stored(REG_BINARY, L"C:\\userinit.exe,C:\\x.exe");
  SetRaw(L"Userinit", binary);
  Scan({}, L"Userinit");
  EXPECT_EQ(Raw(L"Userinit"), binary);
}

}  // namespace
}  // namespace kelvo
