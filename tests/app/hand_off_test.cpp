#include <gtest/gtest.h>

#include "app/startup.h"

namespace kelvo {
namespace {

TEST(ShellHandOff, OnlyAFinishedLogonSkipsTheShell) {
  struct Case {
    uint64_t uptime;
    bool explorer;
    bool userinit;
    bool hand_off;
  };
  const Case cases[] = {
      {51, true, false, false},  // started by hand after the logon: no second shell
      {50, true, false, true},   // 50 seconds still counts as a logon
      {0, true, false, true},
      {3600, false, false, true},  // Explorer is not running
      {3600, true, true, true},    // userinit.exe still runs: the logon is under way
      {10, false, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellHandOffWanted({c.uptime, c.explorer, c.userinit}), c.hand_off)
        << "uptime " << c.uptime << ", explorer " << c.explorer << ", userinit " << c.userinit;
  }
}

}  // namespace
}  // namespace kelvo
