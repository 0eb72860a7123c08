// frmAlertHosts and frmAlertHomepage as real windows, and what all three alert windows share,
// driven from another thread the way a person would: texts, layouts, the address box rule and
// the answers that only their buttons give.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "ui/alert_window.h"
#include "ui/homepage_alert_window.h"
#include "ui/hosts_alert_window.h"
#include "platform/text.h"
#include "tests/support/ui_automation.h"

namespace kelvo {
namespace {

// How long the driving thread waits for an alert window to show before it gives up: 15 seconds.
constexpr DWORD kWaitMs = 15000;

// Runs `show` (which shows an alert with the real presenter) on this thread while `drive` works
// the window whose heading is `heading` from another thread. If `drive` leaves the window up,
// its first button is pressed so the test can end.
template <typename Show>
auto ShowAndDrive(const std::wstring& heading, const std::wstring& first_button, Show show,
                  const std::function<void(HWND)>& drive) {
  // The driving thread captures by reference, so the join below is what keeps `drive`, `heading`
  // and the caller's locals alive until it ends.
  std::thread user([&] {
    HWND window = ui::FindWindowShowing(heading, kWaitMs);
    drive(window);
    // At most five tries 300 ms apart. A window that `drive` left open gets its first button
    // pressed, so `show` can return and the join cannot wait forever.
    for (int i = 0; window && i < 5 && ::IsWindowVisible(window); ++i) {
      ::Sleep(300);
      if (::IsWindowVisible(window)) ui::PressButton(window, first_button);
    }
  });
  // `show` blocks on this thread until a button closes the window, which is why the driving runs
  // on the other thread.
  auto answer = show();
  user.join();
  return answer;
}

// Polls every 100 ms for about five seconds at most and returns as soon as the window is hidden.
// If it never hides, no failure is raised here.
void WaitHidden(HWND window) {
  for (int i = 0; i < 50 && ::IsWindowVisible(window); ++i) ::Sleep(100);
}

const HostsAlertRequest kHostsRequest{L"127.0.0.1 ads.example",
                                      L"C:\\windows\\system32\\drivers\\etc\\hosts"};
const HomepageAlertRequest kComparisonRequest{HomepageLayout::Comparison, L"http://new.example/",
                                              L"http://home.example/"};
// The first-run request has an empty current address. Its layout replaces the second address with
// a text box.
const HomepageAlertRequest kFirstRunRequest{HomepageLayout::FirstRun, L"http://start.example/",
                                            L""};

// One alert window of the program: how to show it, and which answer is its second button's.
struct AlertKindCase {
  const char* name;
  std::wstring heading;
  std::wstring window_class;
  std::wstring first_button, second_button;
  // The lower-case accelerator letter of the second button, sent with Alt.
  wchar_t second_key;
  // True when the window's answer is the one its second button gives. Each case shows a fresh
  // window through its own presenter call.
  std::function<bool()> show_answers_second;
};

std::vector<AlertKindCase> AllAlertWindows() {
  AlertRequest program;
  program.ItemName = L"Updater";
  return {
      {"frmAlert", L"NEW PROGRAM ALERT", kAlertWindowClass, L"&Approve", L"&Deny", L'd',
       [program] { return AlertWindowPresenter().Present(program) == AlertAnswer::Deny; }},
      {"frmAlertHosts", L"NEW HOST ENTRY ALERT", kHostsAlertWindowClass, L"&Approve", L"&Deny",
       L'd',
       [] { return AlertWindowPresenter().PresentHostEntry(kHostsRequest) == AlertAnswer::Deny; }},
      {"frmAlertHomepage", L"NEW HOMEPAGE ALERT", kHomepageAlertWindowClass,
       L"&Keep Current Homepage", L"&Use New Homepage", L'u',
       [] {
         return AlertWindowPresenter().PresentHomepage(kComparisonRequest).Choice ==
                HomepageChoice::UseNew;
       }},
  };
}

TEST(AlertFrames, EveryAlertIsACentredCaptionlessToolWindowThatOnlyItsButtonsClose) {
  for (const AlertKindCase& c : AllAlertWindows()) {
    SCOPED_TRACE(c.name);
    std::wstring title = L"?", window_class;
    LONG_PTR style = 0, ex_style = 0;
    RECT rect{}, work{};
    bool survived = false;
    // If no window appears, `drive` returns at once and `window_class` stays empty, so the ASSERT
    // below ends this case.
    const bool second = ShowAndDrive(c.heading, c.first_button, c.show_answers_second,
                                     [&](HWND window) {
      if (!window) return;
      title = ui::WindowText(window);
      wchar_t name[64] = {};
      ::GetClassNameW(window, name, 64);
      window_class = name;
      style = ::GetWindowLongPtrW(window, GWL_STYLE);
      ex_style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
      ::GetWindowRect(window, &rect);
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      // Closing requests, Enter and Escape leave the alert up.
      ui::RequestClose(window);
      ::Sleep(300);
      // Read 300 ms after the close request. A window that closed on that request would be hidden
      // by now.
      survived = ::IsWindowVisible(window) != FALSE;
      ui::PressAltKey(window, c.second_key);
      WaitHidden(window);
    });
    ASSERT_EQ(window_class, c.window_class) << "no alert window appeared";
    EXPECT_TRUE(survived);
    EXPECT_TRUE(second) << "Alt+" << static_cast<char>(c.second_key) << " answers with "
                        << ToAnsi(c.second_button);
    EXPECT_EQ(title, L"");
    // WS_CAPTION is WS_BORDER together with WS_DLGFRAME. Getting WS_DLGFRAME alone means a dialog
    // frame without a title bar.
    EXPECT_EQ(style & WS_CAPTION, WS_DLGFRAME);
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_NE(ex_style & WS_EX_TOOLWINDOW, 0) << "a tool window has no taskbar entry";
    // The centre is compared with the work area's centre, which leaves out the taskbar, not the
    // screen's, with one pixel of rounding allowed on each axis.
    EXPECT_NEAR((rect.left + rect.right) / 2.0, (work.left + work.right) / 2.0, 1.0);
    EXPECT_NEAR((rect.top + rect.bottom) / 2.0, (work.top + work.bottom) / 2.0, 1.0);
  }
}

struct Expected {
  int id;
  std::wstring text;
  bool visible = true;
  bool enabled = true;
};

void ExpectControls(const std::vector<ui::ControlInfo>& controls,
                    const std::vector<Expected>& expected) {
  // A missing id adds a failure and the loop goes on, so one run reports every expected control.
  // If an id repeats, the last control with it is checked.
  for (const Expected& e : expected) {
    const ui::ControlInfo* found = nullptr;
    for (const ui::ControlInfo& c : controls) {
      if (c.id == e.id) found = &c;
    }
    if (!found) {
      ADD_FAILURE() << "no control " << e.id;
      continue;
    }
    EXPECT_EQ(found->text, e.text) << "control " << e.id;
    EXPECT_EQ(found->visible, e.visible) << "control " << e.id;
    EXPECT_EQ(found->enabled, e.enabled) << "control " << e.id;
  }
}

TEST(HostsAlertWindow, ShowsTheLineAndTheFileAndAnswersWithItsButtons) {
  // Each answer gets its own window. If pressing the button fails, the fallback presses Approve,
  // and the Deny case then fails on its answer.
  for (const auto& [button, answer] : {std::pair{L"&Deny", AlertAnswer::Deny},
                                       std::pair{L"&Approve", AlertAnswer::Approve}}) {
    std::vector<ui::ControlInfo> controls;
    const AlertAnswer got = ShowAndDrive(
        L"NEW HOST ENTRY ALERT", L"&Approve",
        [] { return AlertWindowPresenter().PresentHostEntry(kHostsRequest); },
        [&](HWND window) {
          if (!window) return;
          controls = ui::ListControls(window);
          ui::PressButton(window, button);
          WaitHidden(window);
        });
    EXPECT_EQ(got, answer) << ToAnsi(button);
    ExpectControls(controls,
                   {{kHostsHeading, L"NEW HOST ENTRY ALERT"},
                    {kHostsEntryCaption, L"Host Entry:"},
                    {kHostsEntry, kHostsRequest.HostEntry},
                    {kHostsLocationCaption, L"Host Location:"},
                    {kHostsLocation, kHostsRequest.HostLocation},
                    {kHostsLabel1,
                     L"A new host setting has been detected that may block access to certian "
                     L"websites. Do you want to Approve or Deny this setting?"},
                    {kHostsCmdApprove, L"&Approve"},
                    {kHostsCmdDeny, L"&Deny"}});
  }
}

// The homepage window's labels have consecutive ids from one base. The same label id carries
// different texts in the two layouts.
int Lbl(int index) { return kHomepageLblTextBase + index; }

// The client height of the window and the top of its buttons, in the window's coordinates.
struct Geometry {
  int client_height = 0;
  int buttons_top = 0;
};

// The Approve button's top is turned from screen into client coordinates. The client rectangle
// always starts at 0, so its bottom is the client height.
Geometry GeometryOf(HWND window) {
  RECT client{}, button{};
  ::GetClientRect(window, &client);
  ::GetWindowRect(::GetDlgItem(window, kHomepageCmdApprove), &button);
  POINT top{button.left, button.top};
  ::ScreenToClient(window, &top);
  return {client.bottom, top.y};
}

TEST(HomepageAlertWindow, ComparisonLayoutShowsBothAddressesWithoutTheAddressRow) {
  std::vector<ui::ControlInfo> controls;
  Geometry comparison, first_run;
  const HomepageAnswer answer = ShowAndDrive(
      L"NEW HOMEPAGE ALERT", L"&Keep Current Homepage",
      [] { return AlertWindowPresenter().PresentHomepage(kComparisonRequest); },
      [&](HWND window) {
        if (!window) return;
        controls = ui::ListControls(window);
        comparison = GeometryOf(window);
        ui::PressButton(window, L"&Keep Current Homepage");
        WaitHidden(window);
      });
  EXPECT_EQ(answer.Choice, HomepageChoice::KeepCurrent);
  ExpectControls(controls, {{Lbl(0), L"NEW HOMEPAGE ALERT"},
                            {Lbl(3), L"New Homepage:"},
                            {Lbl(1), L"http://new.example/"},
                            {Lbl(2), L"Current Homepage:"},
                            {Lbl(4), L"http://home.example/"},
                            {Lbl(6), L"New Homepage:", false},
                            {kHomepageTxtUrl, L"", false},
                            {kHomepageCmdApprove, L"&Keep Current Homepage"},
                            {kHomepageCmdDeny, L"&Use New Homepage"}});

  // Here `drive` only measures and leaves the window up. The fallback in ShowAndDrive then answers
  // Keep Current Homepage, and that answer is ignored.
  ShowAndDrive(
      L"NEW HOMEPAGE ALERT", L"&Keep Current Homepage",
      [] { return AlertWindowPresenter().PresentHomepage(kFirstRunRequest); },
      [&](HWND window) {
        if (window) first_run = GeometryOf(window);
      });
  // Without the address row the buttons sit higher and the window is shorter.
  EXPECT_GT(comparison.client_height, 0);
  // The comparison layout hides the address row, so both its height and its button top must come
  // out smaller than in the first-run layout.
  EXPECT_LT(comparison.client_height, first_run.client_height);
  EXPECT_LT(comparison.buttons_top, first_run.buttons_top);
}

TEST(HomepageAlertWindow, FirstRunLayoutEnablesUseNewOnlyForAUsableAddress) {
  std::vector<ui::ControlInfo> controls;
  std::vector<std::pair<std::wstring, bool>> enabled_after;
  const HomepageAnswer answer = ShowAndDrive(
      L"NEW HOMEPAGE ALERT", L"&Keep Current Homepage",
      [] { return AlertWindowPresenter().PresentHomepage(kFirstRunRequest); },
      [&](HWND window) {
        if (!window) return;
        controls = ui::ListControls(window);
        // The expected results fit this rule: at least five characters including a dot. For
        // example, "a.bc" has a dot but only four characters and stays off, "abcde" has five but
        // no dot and stays off, and "a.bcd" turns the button on. The empty text checks that the
        // button turns off again after "a.bcd".
        for (const wchar_t* typed : {L"abcd", L"a.b", L"a.bc", L"abcde", L"a.bcd", L"", L"www.x"}) {
          ui::TypeText(window, kHomepageTxtUrl, typed);
          // Read right after each typing step, before the next text goes in.
          enabled_after.emplace_back(
              typed, ::IsWindowEnabled(::GetDlgItem(window, kHomepageCmdDeny)) != FALSE);
        }
        ui::PressButton(window, L"&Use New Homepage");
        WaitHidden(window);
      });
  ExpectControls(controls, {{Lbl(0), L"NEW HOMEPAGE ALERT"},
                            {Lbl(3), L"Current Homepage:"},
                            {Lbl(1), L"http://start.example/"},
                            {Lbl(2),
                             L"Torvane Pro protects your homepage from changes without your "
                             L"concent.  If you do not approve the homepage above, enter a new "
                             L"one below:"},
                            {Lbl(4), L"", false},
                            {Lbl(6), L"New Homepage:"},
                            {kHomepageTxtUrl, L""},
                            {kHomepageCmdApprove, L"&Keep Current Homepage"},
                            {kHomepageCmdDeny, L"&Use New Homepage", true, false}});
  EXPECT_EQ(enabled_after, (std::vector<std::pair<std::wstring, bool>>{
                               {L"abcd", false},
                               {L"a.b", false},
                               {L"a.bc", false},
                               {L"abcde", false},
                               {L"a.bcd", true},
                               {L"", false},
                               {L"www.x", true}}));
  EXPECT_EQ(answer.Choice, HomepageChoice::UseNew);
  // The answer carries the last text typed before the button was pressed, not any of the earlier
  // ones.
  EXPECT_EQ(answer.TypedAddress, L"www.x");
}

}  // namespace
}  // namespace kelvo
