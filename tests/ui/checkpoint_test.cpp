#include "ui/progress_window.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_alert_presenter.h"
#include "ui/main_window.h"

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
