#include "trust/known_good.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/text.h"
#include "trust/checksum.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"
#include "tests/trust/trust_files.h"

namespace kelvo {
namespace {

using trust_test::TempFile;

// The table was computed from the system files of this Wine version (its header says so); on
// another system those files differ, and the tests that rely on them do not apply.
bool RunningOnTableWine() { return trust_test::WineVersion() == "8.0"; }

std::wstring SourcePath(const KnownGoodEntry& entry) {
  const std::wstring note = entry.source;
  return note.substr(0, note.find(L" ("));
}

uint32_t CrcOf(const std::string& bytes) {
  return Crc32Update(0, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                     static_cast<std::ptrdiff_t>(bytes.size()) - 1);
}

// Changes the four bytes at `at` so that the whole content gets the CRC-32 `wanted` again:
// the CRC is affine over GF(2), so the effect of each of the 32 bits is measured and the
// 32 x 32 system solved. This is what anyone can do to a file, which is why a CRC-32 alone
// must not make a file known-good.
bool ForceCrc(std::string& bytes, size_t at, uint32_t wanted) {
  const uint32_t base = CrcOf(bytes);
  std::array<uint32_t, 32> effect{};
  for (int bit = 0; bit < 32; ++bit) {
    bytes[at + bit / 8] ^= static_cast<char>(1 << (bit % 8));
    effect[bit] = CrcOf(bytes) ^ base;
    bytes[at + bit / 8] ^= static_cast<char>(1 << (bit % 8));
  }
  // Gaussian elimination: rows are the 32 effects, each tagged with the bits it stands for.
  std::array<uint32_t, 32> row = effect;
  std::array<uint32_t, 32> tag{};
  for (int i = 0; i < 32; ++i) tag[i] = 1u << i;
  uint32_t target = base ^ wanted;
  uint32_t flips = 0;
  for (int pivot_bit = 31, next = 0; pivot_bit >= 0; --pivot_bit) {
    int found = -1;
    for (int r = next; r < 32; ++r) {
      if (row[r] >> pivot_bit & 1) { found = r; break; }
    }
    if (found < 0) continue;
    std::swap(row[found], row[next]);
    std::swap(tag[found], tag[next]);
    for (int r = 0; r < 32; ++r) {
      if (r != next && (row[r] >> pivot_bit & 1)) {
        row[r] ^= row[next];
        tag[r] ^= tag[next];
      }
    }
    if (target >> pivot_bit & 1) {
      target ^= row[next];
      flips ^= tag[next];
    }
    ++next;
  }
  if (target != 0) return false;
  for (int bit = 0; bit < 32; ++bit) {
    if (flips >> bit & 1) bytes[at + bit / 8] ^= static_cast<char>(1 << (bit % 8));
  }
  return CrcOf(bytes) == wanted;
}

TEST(KnownGood, EveryEntryMatchesTheFileItNames) {
  if (!RunningOnTableWine()) GTEST_SKIP() << "the table's source files are Wine 8.0's";
  ASSERT_GT(KnownGoodCount(), 0u);
  ASSERT_EQ(KnownGoodCount(), KnownGoodTable().size());
  for (const auto& entry : KnownGoodTable()) {
    std::wstring path = SourcePath(entry);
    EXPECT_EQ(FileCrc32Hex(path), entry.checksum) << path;
    // A command naming rundll32 is taken for the DLL it runs, never for rundll32 itself.
    if (ContainsNoCase(path, L"rundll32")) continue;
    EXPECT_TRUE(IsKnownGoodFile(path)) << path;
  }
}

TEST(KnownGood, CommandWithQuotesAndArgumentsIsCleanedInPlace) {
  if (!RunningOnTableWine()) GTEST_SKIP() << "the table's source files are Wine 8.0's";
  const std::wstring path = SourcePath(KnownGoodTable().front());
  std::wstring command = L"\"" + path + L"\" -minimized";
  EXPECT_TRUE(IsKnownGoodFile(command));
  EXPECT_EQ(command, path);

  std::wstring missing = L"\"C:\\Missing Folder\\app.exe\" -x";
  EXPECT_FALSE(IsKnownGoodFile(missing));
  EXPECT_EQ(missing, L"C:\\Missing Folder\\app.exe") << "cleaned even when the answer is false";
}

TEST(KnownGood, ContentDecidesAndAForgedCrcIsNotEnough) {
  if (!RunningOnTableWine()) GTEST_SKIP() << "the table's source files are Wine 8.0's";
  const KnownGoodEntry& entry = KnownGoodTable().front();
  const auto original = test::ReadAllBytes(SourcePath(entry));
  ASSERT_TRUE(original);

  // The same bytes under another name are known-good: the name plays no part.
  TempFile copy(L"copy.exe", *original);
  std::wstring copy_path = copy.Path();
  EXPECT_TRUE(IsKnownGoodFile(copy_path));

  // Different bytes with the same size and the same CRC-32 are not.
  std::string forged = *original;
  const size_t at = forged.size() / 2;
  std::memcpy(&forged[at - 8], "HOSTILE!", 8);
  ASSERT_TRUE(ForceCrc(forged, at, CrcOf(*original)));
  ASSERT_EQ(forged.size(), original->size());
  TempFile fake(L"forged.exe", forged);
  EXPECT_EQ(FileCrc32Hex(fake.Path()), entry.checksum) << "the forgery does fool a CRC-32";
  std::wstring fake_path = fake.Path();
  EXPECT_FALSE(IsKnownGoodFile(fake_path));
}

// During a walk the verdict on a file is remembered by its path, size and write time: a file
// that changes in place is judged again, also when it keeps its size.
TEST(KnownGood, AWalkJudgesAFileAgainOnceItChanged) {
  if (!RunningOnTableWine()) GTEST_SKIP() << "the table's source files are Wine 8.0's";
  const auto original = test::ReadAllBytes(SourcePath(KnownGoodTable().front()));
  ASSERT_TRUE(original);
  std::string changed = *original;
  std::memcpy(&changed[changed.size() / 2], "HOSTILE!", 8);
  TempFile file(L"walked.exe", *original);
  // Each new content gets a write time of its own, whatever the clock's resolution.
  FILETIME when{0x10000000, 0x01D00000};
  const auto put = [&](const std::string& bytes) {
    ASSERT_TRUE(test::WriteBytes(file.Path(), bytes));
    ++when.dwHighDateTime;
    const HANDLE handle = ::CreateFileW(file.Path().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ::SetFileTime(handle, nullptr, nullptr, &when);
    ::CloseHandle(handle);
  };
  const auto judge = [&] {
    std::wstring path = file.Path();
    return IsKnownGoodFile(path);
  };

  const KnownGoodWalk walk;
  put(*original);
  EXPECT_TRUE(judge());
  put(changed);
  EXPECT_FALSE(judge()) << "same size, new content";
  put(*original);
  EXPECT_TRUE(judge());
  put("MZ");
  EXPECT_FALSE(judge()) << "new size";
}

TEST(KnownGood, UnlistedMissingAndEmptyFilesAreNotKnownGood) {
  TempFile unlisted(L"unlisted.exe", "MZ not a listed program");
  TempFile empty(L"empty.exe", "");
  for (std::wstring text : {unlisted.Path(), empty.Path(), std::wstring(L"C:\\no\\such.exe"),
                            std::wstring()}) {
    EXPECT_FALSE(IsKnownGoodFile(text)) << text;
  }
}

}  // namespace
}  // namespace kelvo
