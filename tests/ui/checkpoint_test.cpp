#include "ui/progress_window.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_alert_presenter.h"
#include "tests/support/ui_automation.h"
#include "ui/main_window.h"
#include "ui/widgets/dpi.h"

namespace kelvo {
namespace {

TEST(Checkpoint, ProgressDotsCycleThroughFourTexts) {
  const struct {
    const wchar_t* now;
    const wchar_t* next;
  } cases[] = {{L". . .  ", L"  . . ."}, {L"  . . .", L".   . ."}, {L".   . .", L". .   ."},
               {L". .   .", L". . .  "}, {L"...", L"..."}, {L"", L""}};
  for (const auto& c : cases) EXPECT_EQ(ProgressWindow::NextProgressText(c.now), c.next) << c.now;
}

// frmCheckpoint shows its whole message with the dots beside it while its owner object lives,
// above other windows and out of the taskbar.
TEST(Checkpoint, TheProgressWindowShowsItsMessageWhileItLives) {
  const std::wstring message = L"Creating System Restore Checkpoint";
  {
    const ProgressWindow progress(message);
    const HWND window = ::FindWindowW(L"frmCheckpoint", nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(window));
    const LONG_PTR ex_style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE((ex_style & WS_EX_TOPMOST) && (ex_style & WS_EX_TOOLWINDOW));
    int shown = 0;
    for (const ui::ControlInfo& label : ui::ListControls(window)) {
      if (label.text != message && label.text != L". . .  ") continue;
      RECT box;
      ::GetClientRect(label.hwnd, &box);
      EXPECT_GE(box.right, widgets::MeasureControlText(label.hwnd).cx) << "cut: " << label.hwnd;
      ++shown;
    }
    EXPECT_EQ(shown, 2);
  }
  EXPECT_EQ(::FindWindowW(L"frmCheckpoint", nullptr), nullptr);
}

// Wine's System Restore class takes the request and answers with no return value: no checkpoint
// was made, and saying "System checkpoint created." would report a failure as success.
TEST(Checkpoint, ARequestWithoutAReturnValueOfZeroIsNoCheckpoint) {
  GuardState state;
  test::ScriptedAlertPresenter presenter;
  MainWindow main_window(state, presenter);
  EXPECT_FALSE(main_window.CreateSystemCheckpoint());
  EXPECT_EQ(main_window.CheckpointMessage(), L"Creating System Restore Checkpoint");
  EXPECT_FALSE(::IsWindowVisible(main_window.Window())) << "only a checkpoint shows the window";
}

}  // namespace
}  // namespace kelvo
