// The quarantine folder keeps every file it is given: files of the same name from different
// places are kept apart, and each is found, restored and removed by the path it came from.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "guard/quarantine.h"
#include "platform/text.h"
#include "tests/support/saved_file.h"
#include "tests/support/scratch_files.h"

namespace kelvo {
namespace {

using test::PathIsFile;
using test::ReadAllBytes;
using test::ScratchFolder;
using test::WriteBytes;

std::wstring WithoutSlash(std::wstring folder) {
  folder.pop_back();
  return folder;
}

class QuarantineFolder : public ::testing::Test {
 protected:
  std::string Content(const std::wstring& source) const {
    const std::wstring copy = quarantine_.Find(source);
    return copy.empty() ? "<none>" : ReadAllBytes(copy).value_or("<unreadable>");
  }

  ScratchFolder folder_{WithoutSlash(QuarantineFolderPath())};
  test::SavedFile keep_record_{QuarantineFolderPath() + Quarantine::kRecordName};
  ScratchFolder a_{L"C:\\kelvo-tests\\quarantine\\a"};
  ScratchFolder b_{L"C:\\kelvo-tests\\quarantine\\b"};
  Quarantine quarantine_;
};

TEST_F(QuarantineFolder, TwoFilesOfTheSameNameFromTwoFoldersBothSurvive) {
  const std::wstring first = a_.File(L"Kelvo Updater.lnk");
  const std::wstring second = b_.File(L"Kelvo Updater.lnk");
  ASSERT_TRUE(WriteBytes(first, "first"));
  ASSERT_TRUE(WriteBytes(second, "second"));

  EXPECT_TRUE(quarantine_.MoveIn(first));
  EXPECT_TRUE(quarantine_.MoveIn(second));

  EXPECT_FALSE(PathIsFile(first));
  EXPECT_FALSE(PathIsFile(second));
  EXPECT_EQ(Content(first), "first");
  EXPECT_EQ(Content(second), "second");
  // The newest keeps the plain name, for anyone looking by name alone.
  EXPECT_EQ(ReadAllBytes(QuarantineFolderPath() + L"Kelvo Updater.lnk").value_or(""), "second");

  // Restoring one brings back its own file and leaves the other in quarantine.
  EXPECT_TRUE(quarantine_.MoveOut(first, first));
  EXPECT_EQ(ReadAllBytes(first).value_or(""), "first");
  EXPECT_FALSE(quarantine_.Holds(first));
  EXPECT_EQ(Content(second), "second");

  quarantine_.Remove(second);
  EXPECT_FALSE(quarantine_.Holds(second));
  EXPECT_FALSE(PathIsFile(QuarantineFolderPath() + L"Kelvo Updater.lnk"));
}

TEST_F(QuarantineFolder, TheSamePlaceAgainReplacesItsOwnCopy) {
  const std::wstring path = a_.File(L"kelvo-again.lnk");
  ASSERT_TRUE(WriteBytes(path, "old"));
  ASSERT_TRUE(quarantine_.MoveIn(path));
  ASSERT_TRUE(WriteBytes(path, "new"));
  ASSERT_TRUE(quarantine_.MoveIn(path));
  EXPECT_EQ(Content(path), "new");
  EXPECT_FALSE(PathIsFile(QuarantineFolderPath() + L"kelvo-again.lnk.1.kvq"));
  quarantine_.Remove(path);
}

TEST_F(QuarantineFolder, AFileWithoutARecordIsFoundByNameAndKeptWhenItsNameIsTaken) {
  // Left by an earlier version of the program: no record of where it came from.
  const std::wstring legacy = QuarantineFolderPath() + L"kelvo-legacy.lnk";
  ASSERT_TRUE(WriteBytes(legacy, "legacy"));
  const std::wstring anywhere = b_.File(L"kelvo-legacy.lnk");
  EXPECT_EQ(quarantine_.Find(anywhere), legacy);

  const std::wstring newcomer = a_.File(L"kelvo-legacy.lnk");
  ASSERT_TRUE(WriteBytes(newcomer, "newcomer"));
  ASSERT_TRUE(quarantine_.MoveIn(newcomer));
  EXPECT_EQ(Content(newcomer), "newcomer");
  EXPECT_EQ(Content(anywhere), "legacy");

  quarantine_.Remove(newcomer);
  quarantine_.Remove(anywhere);
  EXPECT_FALSE(quarantine_.Holds(anywhere));
}

TEST_F(QuarantineFolder, CopyOutKeepsTheCopyAndAFailedCopyInLeavesTheSource) {
  const std::wstring path = a_.File(L"kelvo-restore.job");
  ASSERT_TRUE(WriteBytes(path, "task"));
  ASSERT_TRUE(quarantine_.MoveIn(path));
  EXPECT_TRUE(quarantine_.CopyOut(path, path));
  EXPECT_EQ(ReadAllBytes(path).value_or(""), "task");
  EXPECT_EQ(Content(path), "task");
  quarantine_.Remove(path);

  // A folder of the file's name in quarantine makes the copy fail.
  ScratchFolder in_the_way(QuarantineFolderPath() + L"kelvo-restore.job");
  EXPECT_FALSE(quarantine_.MoveIn(path));
  EXPECT_EQ(ReadAllBytes(path).value_or(""), "task");
  EXPECT_FALSE(quarantine_.Holds(path));
}

}  // namespace
}  // namespace kelvo
