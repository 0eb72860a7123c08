// Operating-system services on the real processes, files, events and window messages of Wine.

#include "platform/platform_services.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/support/scratch_files.h"

namespace kelvo {
namespace {

using test::PathIsFile;
using test::ReadBytes;
using test::ScratchFile;
using test::ScratchFolder;
using test::WriteBytes;

// A window that counts the messages it receives.
class CountingWindow {
 public:
  // Posted by the tests and counted by Procedure; every other message goes to the default handler.
  static constexpr UINT kPing = WM_APP + 7;

  CountingWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &CountingWindow::Procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    // The result of RegisterClassW is not checked, so constructing a second CountingWindow reuses
    // the class that is already registered.
    window_class.lpszClassName = L"KelvoTestsCountingWindow";
    ::RegisterClassW(&window_class);
    // HWND_MESSAGE makes a message-only window: it is never shown, but it still receives posted
    // messages.
    window_ = ::CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, window_class.hInstance, nullptr);
  }
  ~CountingWindow() { ::DestroyWindow(window_); }
  HWND get() const { return window_; }

  // Shared by all instances, so each test sets it to zero before it counts.
  static inline int pings = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kPing) ++pings;
    return ::DefWindowProcW(window, message, w, l);
  }
  HWND window_;
};

TEST(PlatformServices, YieldProcessesEveryPendingMessageAndLeavesAQuitRequest) {
  CountingWindow window;
  ASSERT_NE(window.get(), nullptr);
  CountingWindow::pings = 0;
  // The three pings wait in this thread's queue until something dispatches them.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(::PostMessageW(window.get(), CountingWindow::kPing, 0, 0));
  // All three counts must be in place when the call returns, so one yield has to drain the whole
  // queue and not just a single message.
  YieldToWindows();
  EXPECT_EQ(CountingWindow::pings, 3);

  ::PostMessageW(window.get(), CountingWindow::kPing, 0, 0);
  ::PostQuitMessage(5);
  // The ping is queued ahead of the quit request. The yield still dispatches it and must leave
  // WM_QUIT in the queue, so the PeekMessageW below can take it out with its exit code of 5.
  YieldToWindows();
  EXPECT_EQ(CountingWindow::pings, 4);
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
}

class ServiceFiles : public ::testing::Test {
 protected:
  ScratchFolder folder_{L"C:\\kelvo-tests\\services"};
};

TEST_F(ServiceFiles, StartCommandLineRunsTheProgramWithItsArguments) {
  const std::wstring marker = folder_.File(L"started.txt");
  // cmd writes "started" into the marker file. The call returns a process id once the process
  // starts, without waiting for it to finish.
  const uint32_t id = StartCommandLine(
      L"cmd.exe /c echo started> \"" + marker + L"\"", WindowStyle::MinimizedWithFocus);
  EXPECT_NE(id, 0u);
  // The child runs on its own, so this polls for up to 200 × 50 ms = 10 s before the result is
  // checked.
  for (int i = 0; i < 200 && !PathIsFile(marker); ++i) ::Sleep(50);
  EXPECT_TRUE(PathIsFile(marker));

  // A program that cannot be found yields id 0, as does an empty command line.
  EXPECT_EQ(StartCommandLine(L"C:\\kelvo-tests\\missing\\nothing.exe /x", WindowStyle::Normal), 0u);
  EXPECT_EQ(StartCommandLine(L"", WindowStyle::Normal), 0u);
  EXPECT_FALSE(ShellOpen(folder_.File(L"missing.txt"), WindowStyle::Normal));
}

TEST_F(ServiceFiles, DirectorySearchesSeeHiddenFilesOnlyWhenAsked) {
  ScratchFile plain(folder_.File(L"plain.txt"));
  ScratchFile hidden(folder_.File(L"hidden.txt"), "x", FILE_ATTRIBUTE_HIDDEN);
  ScratchFile system(folder_.File(L"system.sys"), "x", FILE_ATTRIBUTE_SYSTEM);
  ScratchFile read_only(folder_.File(L"read only.txt"), "x", FILE_ATTRIBUTE_READONLY);
  // The subfolder and the file inside it must not show up in the flat listing below.
  ScratchFolder sub(folder_.File(L"sub"));
  ScratchFile nested(sub.File(L"nested.txt"));

  const std::vector<std::wstring> all = {L"hidden.txt", L"plain.txt", L"read only.txt",
                                         L"system.sys"};
  // With or without a trailing backslash, the folder must give the same listing.
  for (const std::wstring& path : {folder_.Path(), folder_.Path() + L"\\"}) {
    std::vector<std::wstring> names = ListFolderFiles(path);
    // The listing order is not fixed, so it is sorted before it is compared with the sorted
    // expectation.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, all) << path;
  }
  EXPECT_TRUE(ListFolderFiles(folder_.File(L"missing")).empty());

  const struct {
    std::wstring path;
    bool found;
  } cases[] = {
      {plain.Path(), true},
      {read_only.Path(), true},
      {hidden.Path(), false},
      {system.Path(), false},
      {sub.Path(), false},
      {folder_.File(L"missing.txt"), false},
  };
  // Only read-only counts as ordinary here. A hidden file, a system file, a folder and a missing
  // path all report false.
  for (const auto& c : cases) EXPECT_EQ(OrdinaryFileExists(c.path), c.found) << c.path;

  // A pattern is found by any ordinary match, wherever the search meets it.
  ScratchFile h1(folder_.File(L"w1.dat"), "x", FILE_ATTRIBUTE_HIDDEN);
  ScratchFile h2(folder_.File(L"w2.dat"), "x", FILE_ATTRIBUTE_SYSTEM);
  ScratchFile h3(folder_.File(L"w3.dat"), "x", FILE_ATTRIBUTE_HIDDEN);
  ScratchFile h4(folder_.File(L"w4.dat"), "x", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // Each of the four matches is hidden, system or both, so the pattern finds nothing.
  EXPECT_FALSE(OrdinaryFileExists(folder_.File(L"w*.dat")));
  ScratchFile w5(folder_.File(L"w5.dat"));
  // One plain match, sorted after the protected ones, is enough to make the pattern succeed.
  EXPECT_TRUE(OrdinaryFileExists(folder_.File(L"w*.dat")));
}

TEST_F(ServiceFiles, FileReadsAndCopies) {
  ScratchFile ten(folder_.File(L"ten.bin"), "0123456789", FILE_ATTRIBUTE_READONLY);
  ScratchFile empty(folder_.File(L"empty.bin"), "");

  // At most the requested count of bytes is returned. A larger request stops at the file's end,
  // and the read-only flag does not block reading.
  EXPECT_EQ(ReadFileStart(ten.Path(), 4), "0123");
  EXPECT_EQ(ReadFileStart(ten.Path(), 10), "0123456789");
  EXPECT_EQ(ReadFileStart(ten.Path(), 4096), "0123456789");
  EXPECT_EQ(ReadFileStart(ten.Path(), 0), "");
  EXPECT_EQ(ReadFileStart(empty.Path(), 16), "");
  EXPECT_EQ(ReadFileStart(folder_.File(L"missing.bin"), 16), "");
  // A folder reads as empty, the same as a missing file.
  EXPECT_EQ(ReadFileStart(folder_.Path(), 16), "");

  EXPECT_EQ(FileLength(ten.Path()), 10);
  EXPECT_EQ(FileLength(empty.Path()), 0);
  EXPECT_EQ(FileLength(folder_.File(L"missing.bin")), -1);
  // The length is -1 for anything that is not a readable file, while an empty file reports a true
  // 0.
  EXPECT_EQ(FileLength(folder_.Path()), -1);

  const std::wstring made = folder_.File(L"made");
  MkDirSafe(made);
  MkDirSafe(made);  // exists: ignored
  // Only the last level is created: with its parent missing, nothing is made and nothing is
  // reported.
  MkDirSafe(folder_.File(L"no parent\\child"));
  EXPECT_TRUE(::GetFileAttributesW(made.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(::GetFileAttributesW(folder_.File(L"no parent").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ServiceFiles, CopyFileReplacingReplacesEvenAProtectedTarget) {
  ScratchFile source(folder_.File(L"source.txt"), "new text");
  const struct {
    const wchar_t* name;
    DWORD attributes;  // of an existing target; 0: no target yet
  } cases[] = {
      {L"fresh.txt", 0},
      {L"ordinary.txt", FILE_ATTRIBUTE_NORMAL},
      {L"read only.txt", FILE_ATTRIBUTE_READONLY},
      {L"hidden system.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  for (const auto& c : cases) {
    const std::wstring target = folder_.File(c.name);
    // An attributes value of 0 skips this step, so the copy creates the target.
    if (c.attributes != 0) {
      ASSERT_TRUE(WriteBytes(target, "old"));
      ASSERT_TRUE(::SetFileAttributesW(target.c_str(), c.attributes));
    }
    EXPECT_TRUE(CopyFileReplacing(source.Path(), target)) << c.name;
    EXPECT_EQ(ReadBytes(target), "new text") << c.name;
  }

  const std::wstring kept = folder_.File(L"kept.txt");
  ASSERT_TRUE(WriteBytes(kept, "old"));
  // With no source to copy, the call fails and the existing target keeps its old content.
  EXPECT_FALSE(CopyFileReplacing(folder_.File(L"missing.txt"), kept));
  EXPECT_EQ(ReadBytes(kept), "old");
}

TEST_F(ServiceFiles, FileDateTextShowsTheLocalDateAndTimeOrTheDateAloneAtMidnight) {
  ScratchFile file(folder_.File(L"dated.txt"));
  // Converts a local wall-clock time on 14 March 2021 to UTC through the current time zone and
  // stores it as the file's last-write time, which is SetFileTime's third argument.
  const auto set_local_time = [&](WORD hour, WORD minute, WORD second) {
    SYSTEMTIME local{2021, 3, 0, 14, hour, minute, second, 0};
    SYSTEMTIME utc;
    FILETIME stamp;
    ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    ASSERT_TRUE(::SystemTimeToFileTime(&utc, &stamp));
    const HANDLE handle = ::CreateFileW(file.Path().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(handle, nullptr, nullptr, &stamp));
    ::CloseHandle(handle);
  };
  // The user's short date, and unless it is midnight a blank and the user's time.
  const auto formatted = [](WORD hour, WORD minute, WORD second) {
    const SYSTEMTIME when{2021, 3, 0, 14, hour, minute, second, 0};
    wchar_t date[128] = {};
    wchar_t time[128] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, date, 128);
    // Only an exact 00:00:00 drops the time part. One second past midnight still shows it.
    if (hour == 0 && minute == 0 && second == 0) return std::wstring(date);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
  };
  for (const auto& [hour, minute, second] :
       {std::tuple<WORD, WORD, WORD>{0, 0, 0}, {13, 45, 30}, {0, 0, 1}, {23, 59, 59}}) {
    set_local_time(hour, minute, second);
    const std::wstring text = FileDateText(file.Path());
    EXPECT_EQ(text, formatted(hour, minute, second)) << hour << ":" << minute << ":" << second;
    // Whatever the user's short date format, the text must contain the year as four digits.
    EXPECT_NE(text.find(L"2021"), std::wstring::npos) << text;
  }
  EXPECT_EQ(FileDateText(folder_.File(L"missing.txt")), L"");
}

TEST(PlatformServices, SingleInstanceSeesAnEarlierHolderOfTheName) {
  // The process id keeps the name from clashing with other test runs that hold an instance at the
  // same time.
  const std::wstring name = L"Kelvo Tests Instance " + std::to_wstring(::GetCurrentProcessId());
  {
    SingleInstance first(name.c_str());
    EXPECT_FALSE(first.AnotherInstanceRunning());
    // A second holder in the same process already counts as another instance.
    SingleInstance second(name.c_str());
    EXPECT_TRUE(second.AnotherInstanceRunning());
  }
  // Both earlier holders were released at the end of the block, so the name is free again.
  SingleInstance after_both(name.c_str());
  EXPECT_FALSE(after_both.AnotherInstanceRunning());
}

TEST(PlatformServices, ProgramFolderHoldsTheRunningProgram) {
  const std::wstring folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  // The folder is returned without a trailing separator, so the backslash is added before the file
  // name.
  EXPECT_NE(folder.back(), L'\\');
  EXPECT_TRUE(PathIsFile(folder + L"\\platform_tests.exe")) << folder;
}

TEST(PlatformServices, IsProcessRunningLooksForTextInsideNamePlusId) {
  const std::wstring id = std::to_wstring(::GetCurrentProcessId());
  const struct {
    std::wstring text;
    bool running;
  } cases[] = {
      {L"platform_tests.exe" + id, true},
      {L"platform_tests.exe", true},
      {L"tform_tests.ex", true},
      {L"exe" + id, true},
      {L"explorer.exe", true},  // Wine's desktop process
      {L"kelvo-no-such-process.exe", false},
      {L"platform_tests.exe " + id, false},
      {L"PLATFORM_TESTS.EXE", false},  // the names are lower-cased, the text is taken as given
  };
  for (const auto& c : cases) EXPECT_EQ(IsProcessRunning(c.text), c.running) << c.text;
}

TEST(PlatformServices, UptimeIsTheTickCountInWholeSeconds) {
  // The call is bracketed by two tick readings, truncated the same way, so the uptime must fall
  // between them.
  const uint64_t before = ::GetTickCount64() / 1000;
  const uint64_t uptime = UptimeSeconds();
  const uint64_t after = ::GetTickCount64() / 1000;
  EXPECT_LE(before, uptime);
  EXPECT_LE(uptime, after);
  EXPECT_GT(uptime, 0u);
}

TEST(PlatformServices, SignalShellReadySetsWinlogonsEvent) {
  // The event has to be seen as set whether it resets manually or automatically. For the
  // auto-reset event, the wait below consumes the signal.
  for (const BOOL manual_reset : {TRUE, FALSE}) {
    const HANDLE event = ::CreateEventW(nullptr, manual_reset, FALSE, L"msgina: ShellReadyEvent");
    ASSERT_NE(event, nullptr);
    ::ResetEvent(event);
    ASSERT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SignalShellReady();
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << "manual reset: " << manual_reset;
    ::CloseHandle(event);
  }
  // The last handle was closed, so no event by that name is left, and the call must return without
  // effect.
  SignalShellReady();  // no such event any more: nothing happens
}

}  // namespace
}  // namespace kelvo
