// The accessor's registry views: a 64-bit program reaching the keys that 32-bit programs see,
// and the paths under which the registry editor shows them.

#include <gtest/gtest.h>

#include "platform/registry_access.h"
#include "tests/support/registry_sandbox.h"

namespace kelvo {
namespace {

using test::GetRegString;
using test::GetRegValue;
using test::PutRegString;
using test::RegKeyPresent;
using test::ScratchRegistryKey;

// Under the Bits32 view, WOW6432Node goes after SOFTWARE (in any case, and under HKLM too) and
// after HKEY_CLASSES_ROOT. A path already in the 32-bit tree, a key outside SOFTWARE, SOFTWAREX
// (not the whole SOFTWARE component) and HKEY_CURRENT_USER are left unchanged. The Native view
// never changes a path.
TEST(RegistryView, PathsAreShownAsTheRegistryEditorShowsThem) {
  const struct {
    const wchar_t* path;
    const wchar_t* bits32;
  } cases[] = {
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"},
      {L"HKLM\\Software\\Microsoft\\Internet Explorer\\Toolbar",
       L"HKLM\\Software\\WOW6432Node\\Microsoft\\Internet Explorer\\Toolbar"},
      {L"HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32",
       L"HKEY_CLASSES_ROOT\\WOW6432Node\\CLSID\\{X}\\InprocServer32"},
      // Already a 32-bit path, a key outside SOFTWARE, another root: unchanged.
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft",
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft"},
      {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\x",
       L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\x"},
      {L"HKEY_LOCAL_MACHINE\\SOFTWAREX\\Run", L"HKEY_LOCAL_MACHINE\\SOFTWAREX\\Run"},
      {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
       L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ViewKeyPath(c.path, RegistryView::Native), c.path);
    EXPECT_EQ(ViewKeyPath(c.path, RegistryView::Bits32), c.bits32);
    // The expected view is worked out from the text: "432Node" appears in both Wow6432Node and
    // WOW6432Node. So the rewritten paths read as Bits32, and e.g. the SYSTEM path reads as
    // Native.
    EXPECT_EQ(ViewOfKeyPath(c.bits32), std::wstring(c.bits32).find(L"432Node") != std::wstring::npos
                                           ? RegistryView::Bits32
                                           : RegistryView::Native);
  }
}

// Two keys of the same native path, one per view, hold different text, so each read shows which
// view it reached.
TEST(RegistryView, TheThirtyTwoBitViewReadsAndWritesItsOwnKeys) {
  ScratchRegistryKey bits32(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\Kelvo Tests\\View");
  ScratchRegistryKey native(HKEY_LOCAL_MACHINE, L"Software\\Kelvo Tests\\View");
  // The 32-bit value is REG_EXPAND_SZ so that the write at the step below can show its type is
  // kept.
  PutRegString(HKEY_LOCAL_MACHINE, bits32.Subkey(), L"Entry", L"x86 text", REG_EXPAND_SZ);
  PutRegString(HKEY_LOCAL_MACHINE, native.Subkey(), L"Entry", L"x64 text");
  const std::wstring path = L"HKEY_LOCAL_MACHINE\\Software\\Kelvo Tests\\View";

  // This accessor is given the native path but reaches the Wow6432Node key; the
  // default-constructed accessor below reaches the native one.
  RegistryAccess registry(RegistryView::Bits32);
  EXPECT_EQ(registry.ReadString(path, L"Entry"), L"x86 text");
  EXPECT_EQ(RegistryAccess().ReadString(path, L"Entry"), L"x64 text");
  // The path the alert shows reaches the same key from the native view.
  EXPECT_EQ(RegistryAccess().ReadString(ViewKeyPath(path, RegistryView::Bits32), L"Entry"),
            L"x86 text");

  // The write goes to the 32-bit key only; the native key still holds "x64 text" afterwards.
  ASSERT_TRUE(registry.WriteStringKeepingType(path, L"Entry", L"-x86 text"));
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, bits32.Subkey(), L"Entry"), L"-x86 text");
  EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, bits32.Subkey(), L"Entry")->type,
            static_cast<DWORD>(REG_EXPAND_SZ))
      << "an expandable string stays one";
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, native.Subkey(), L"Entry"), L"x64 text");

  std::vector<std::wstring> names;
  // Only "Entry" exists under the 32-bit key, so the count is 1.
  EXPECT_EQ(registry.EnumValueNames(path, names), 1);
  // Writing the default value of a missing subkey creates it, and it is created in the 32-bit view
  // only.
  ASSERT_TRUE(registry.WriteString(path + L"\\Child", L"", L"y"));
  EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, bits32.Subkey() + L"\\Child"));
  EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, native.Subkey() + L"\\Child"));
  EXPECT_EQ(registry.EnumKeys(path, names), 1);
  // KillKey takes the same view, so it removes the child from the Wow6432Node side.
  registry.KillKey(path + L"\\Child");
  EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, bits32.Subkey() + L"\\Child"));
}

}  // namespace
}  // namespace kelvo
