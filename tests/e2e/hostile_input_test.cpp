// The real Kelvo.exe against input a careless or hostile program leaves behind: registry values
// that hold no single text or hold more than one, and what the guard's own writes do to them.

#include "tests/e2e/kelvo_end_to_end.h"

namespace kelvo {
namespace {

using namespace std::string_literals;
using test::RawRegValue;

constexpr wchar_t kUserRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

RawRegValue Stored(DWORD type, std::wstring_view text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.data());
  return {type, {first, first + text.size() * sizeof(wchar_t)}};
}

// Only the startup locations are guarded; the Run values a test makes are put back after it.
class HostileInput : public KelvoEndToEnd {
 protected:
  HostileInput() {
    Set(L"Startup", L"1");
    test::RemovePath(ApprovalList());
  }

  void SetRun(const wchar_t* name, const RawRegValue& value) {
    Keep(HKEY_CURRENT_USER, kUserRun, name);
    ASSERT_TRUE(test::PutRegValue(HKEY_CURRENT_USER, kUserRun, name, value.type,
                                  value.data.data(), value.data.size()));
  }
  static RawRegValue Run(const wchar_t* name) {
    return test::GetRegValue(HKEY_CURRENT_USER, kUserRun, name).value_or(RawRegValue{});
  }
};

TEST_F(HostileInput, RunValuesKeepTheirTypeAndBytesThroughDenyAndUninstall) {
  // Values that start nothing: never asked about, never touched.
  const RawRegValue binary = Stored(REG_BINARY, L"C:\\Tools\\bin.exe");
  const RawRegValue multi = Stored(REG_MULTI_SZ, L"C:\\Tools\\m.exe\0C:\\Tools\\n.exe\0\0"s);
  const BYTE number_bytes[] = {0x43, 0, 0x3a, 0};
  const RawRegValue number{REG_DWORD, {std::begin(number_bytes), std::end(number_bytes)}};
  // Values that start a program: denied, then given back by the uninstall.
  const RawRegValue expand = Stored(REG_EXPAND_SZ, L"%SystemRoot%\\kelvo-e2e.exe /s\0"s);
  const RawRegValue nul = Stored(REG_SZ, L"C:\\Tools\\kelvo-nul.exe\0and what follows\0"s);
  SetRun(L"Kelvo E2E Binary", binary);
  SetRun(L"Kelvo E2E Multi", multi);
  SetRun(L"Kelvo E2E Number", number);
  SetRun(L"Kelvo E2E Expand", expand);
  SetRun(L"Kelvo E2E Nul", nul);

  const auto seen = RunAnswering(L"/shell", {L"Kelvo E2E Expand", L"Kelvo E2E Nul"});
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"Kelvo E2E Expand", L"Kelvo E2E Nul"}));
  EXPECT_EQ(Run(L"Kelvo E2E Expand"), Stored(REG_EXPAND_SZ, L"-%SystemRoot%\\kelvo-e2e.exe /s\0"s));
  EXPECT_EQ(Run(L"Kelvo E2E Nul"), Stored(REG_SZ, L"-C:\\Tools\\kelvo-nul.exe\0and what follows\0"s));
  EXPECT_EQ(ApprovalLines(), (std::vector<std::wstring>{L"-%SystemRoot%\\kelvo-e2e.exe /s",
                                                        L"-C:\\Tools\\kelvo-nul.exe"}));

  EXPECT_TRUE(RunAnswering(L"/shell").empty()) << "the next pass is silent";
  EXPECT_TRUE(RunAnswering(L"/uninstall", {}, /*uninstall=*/true).empty());
  EXPECT_EQ(Run(L"Kelvo E2E Expand"), expand);
  EXPECT_EQ(Run(L"Kelvo E2E Nul"), nul);
  EXPECT_EQ(Run(L"Kelvo E2E Binary"), binary);
  EXPECT_EQ(Run(L"Kelvo E2E Multi"), multi);
  EXPECT_EQ(Run(L"Kelvo E2E Number"), number);
}

TEST_F(HostileInput, AMegabyteRunValueIsAskedAboutOnceAndThenSettled) {
  const std::wstring command = L"C:\\Tools\\kelvo-huge.exe " + std::wstring(1 << 20, L'x');
  SetRun(L"Kelvo E2E Huge", Stored(REG_SZ, command + L'\0'));

  EXPECT_EQ(RunAnswering(L"/shell", {L"Kelvo E2E Huge"}),
            std::vector<std::wstring>{L"Kelvo E2E Huge"});
  EXPECT_TRUE(Run(L"Kelvo E2E Huge") == Stored(REG_SZ, L"-" + command + L'\0'));
  EXPECT_TRUE(ApprovalLines() == std::vector<std::wstring>{L"-" + command});

  // Written back by the program that made it: blocked again without a question.
  SetRun(L"Kelvo E2E Huge", Stored(REG_SZ, command + L'\0'));
  EXPECT_TRUE(RunAnswering(L"/shell").empty());
  EXPECT_TRUE(Run(L"Kelvo E2E Huge") == Stored(REG_SZ, L"-" + command + L'\0'));
}

}  // namespace
}  // namespace kelvo
