// The window plumbing: the pacing of the panel movement, text measuring, the string table, and
// the checks and addresses behind the Settings page and Help.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/handles.h"
#include "platform/text.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_files.h"
#include "ui/help.h"
#include "ui/shell_dialogs.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/panel_animation.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo {
namespace {

// Each case gives a step count, the elapsed and total milliseconds, and the steps expected to be
// done. The expected values match total × elapsed / duration rounded down: 1940 × 120 / 240 = 970,
// and 1940 × 239 / 240 = 1931.9 gives 1931. Time past the duration, or a duration of 0, gives the
// full count, and a count of 0 stays 0.
TEST(PanelMovement, StepsFollowTheTimeAndEndExactlyAtTheLastStep) {
  const struct {
    int total;
    uint64_t elapsed, duration;
    int done;
  } cases[] = {
      {1940, 0, 240, 0},      {1940, 120, 240, 970},   {1940, 239, 240, 1931},
      {1940, 240, 240, 1940}, {1940, 5000, 240, 1940},  // a slow machine ends in time too
      {2160, 60, 240, 540},   {2160, 10, 0, 2160},      {0, 100, 240, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(widgets::PanelStepsDone(c.total, c.elapsed, c.duration), c.done)
        << c.total << " steps after " << c.elapsed << " of " << c.duration << " ms";
  }
}

// The steps are collected over a real 100 ms run. They must rise strictly, so none repeats, and
// they must end on 1940.
TEST(PanelMovement, AMovementReachesItsLastStepOnceAndNeverGoesBack) {
  std::vector<int> seen;
  const ULONGLONG start = ::GetTickCount64();
  widgets::AnimatePanel(1940, [&](int done) { seen.push_back(done); }, 100);
  const ULONGLONG took = ::GetTickCount64() - start;
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 1940);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a step repeated";
  // The bound sits 10 ms below the duration because GetTickCount64 only counts in coarse ticks.
  EXPECT_GE(took, 90u) << "the movement is paced, not instant";
}

TEST(TextMeasure, AccessKeysTakeNoRoomAndDoubleAmpersandsShowOne) {
  const UniqueGdiObject font(widgets::MakeFont(L"Tahoma", 850, false, 96));
  const HFONT f = widgets::AsFont(font);
  // The "&" before "O" marks an access key, so the measured width must equal that of the plain
  // word.
  EXPECT_EQ(widgets::MeasureText(f, L"&Options").cx, widgets::MeasureText(f, L"Options").cx);
  // "&&" shows one ampersand. So "Settings && Tools" measures like "Settings &&Tools" plus the
  // width of one space.
  EXPECT_EQ(widgets::MeasureText(f, L"Settings && Tools").cx,
            widgets::MeasureText(f, L"Settings &&Tools").cx + widgets::MeasureText(f, L" ").cx);
  // The shown ampersand is wider than the second space it is compared with, so the two widths
  // cannot be equal.
  EXPECT_GT(widgets::MeasureText(f, L"Settings && Tools").cx,
            widgets::MeasureText(f, L"Settings  Tools").cx);
  EXPECT_EQ(widgets::MeasureText(f, L"").cx, 0);
  const int one_line = widgets::MeasureText(f, L"Ag").cy;
  // Seven words wrapped at 40 pixels need at least three lines of the height of "Ag".
  EXPECT_GE(widgets::MeasureWrappedHeight(f, L"one two three four five six seven", 40), 3 * one_line);
}

// The resource compiler keeps what the texts need: leading blanks, "&&", line breaks.
TEST(WindowTexts, ComeFromTheStringTableAsWritten) {
  // The expected text keeps its three leading blanks. "&&" is kept as written, not turned into a
  // single "&".
  EXPECT_EQ(widgets::ResourceText(IDS_SETTINGS_PANEL), L"   Startup Settings && &Tools");
  EXPECT_EQ(widgets::ResourceText(IDS_NEW_PROGRAM_QUESTION),
            L"A new program is trying to run on your computer.  Do you want to Approve or Deny "
            L"this program from running at startup again?");
  EXPECT_EQ(widgets::FormatResourceText(IDS_LIST_NOT_SAVED, {L"Access is denied"}),
            L"Your changes to the startup list could not be saved: Access is denied.\n\nThe "
            L"startup list was left as it was. Close any program that may be using it and press "
            L"Apply Changes again.");
  // An identifier with no entry in the string table gives the empty text.
  EXPECT_EQ(widgets::ResourceText(9999), L"");
}

// Inserts go in once, left to right: a "%2" inside an insert stays as it is, and a place
// without an insert keeps its marker.
TEST(WindowTexts, InsertsAreNeverReadAsMarkers) {
  EXPECT_EQ(widgets::FormatResourceText(IDS_VERSION_LINE, {L"1", L"0"}), L"Version 1.0");
  EXPECT_EQ(widgets::FormatResourceText(IDS_VERSION_LINE, {L"%2", L"x"}), L"Version %2.x");
  EXPECT_EQ(widgets::FormatResourceText(IDS_VERSION_LINE, {L"2"}), L"Version 2.%2");
}

// A 3000-character title checks that the whole text comes back. A null window gives the empty
// text.
TEST(WindowTexts, AControlsTextIsReadWhateverItsLength) {
  const std::wstring long_text(3000, L'x');
  // The deleter destroys the window when `label` goes out of scope, even if an assertion fails
  // first.
  struct WindowCloser { void operator()(HWND window) const { ::DestroyWindow(window); } };
  const UniqueResource<HWND, nullptr, WindowCloser> label(::CreateWindowExW(
      0, L"STATIC", long_text.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(label);
  EXPECT_EQ(widgets::WindowTextOf(label.get()), long_text);
  EXPECT_EQ(widgets::WindowTextOf(nullptr), L"");
}

TEST(CanOpenFile, OnlyAFileThatCanBeReadCounts) {
  test::ScratchFolder folder(L"C:\\kelvo-tests\\open");
  test::ScratchFile readable(folder.File(L"shell.exe"));
  test::ScratchFile held(folder.File(L"held.exe"));
  // A share mode of 0 lets no other open of the file succeed while `lock` is held, so `held`
  // cannot be read.
  const UniqueFileHandle lock(::CreateFileW(held.Path().c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);
  const struct {
    std::wstring path;
    bool opens;
  } cases[] = {{readable.Path(), true},
               {folder.File(L"missing.exe"), false},
               {folder.Path(), false},  // a folder
               {L"", false},
               {held.Path(), false}};  // no read access while another program holds it
  for (const auto& c : cases) EXPECT_EQ(CanOpenFile(c.path), c.opens) << ToAnsi(c.path);
}

TEST(WebManual, IsTheManualPageOnTheWebAddressSetting) {
  // `keep` is created before the value is overwritten, and it lasts to the end of the test.
  test::SavedRegistryValue keep(HKEY_LOCAL_MACHINE, L"Software\\Torvane Pro", L"WebAddress");
  test::PutRegString(HKEY_LOCAL_MACHINE, L"Software\\Torvane Pro", L"WebAddress",
                     L"docs.example.org");
  EXPECT_EQ(WebManualAddress(), L"http://docs.example.org/manual.html");
  // With the value deleted, the address falls back to the built-in host.
  test::DeleteRegValue(HKEY_LOCAL_MACHINE, L"Software\\Torvane Pro", L"WebAddress");
  EXPECT_EQ(WebManualAddress(), L"http://www.torvane-pro.example/manual.html");
}

}  // namespace
}  // namespace kelvo
