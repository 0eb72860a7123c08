#include "trust/checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/trust/trust_files.h"

namespace kelvo {
namespace {

using trust_test::TempFile;

// The CRC-32 computed bit by bit, the way the polynomial defines it: the reference the fast
// table-driven code must agree with.
uint32_t BitwiseCrc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return ~c;
}

std::string PseudoRandomBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  for (auto& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, TableIsTheStandardReflectedOne) {
  BuildCrc32Table();
  EXPECT_TRUE(Crc32TableReady());
  EXPECT_EQ(Crc32TableEntry(0), 0x00000000u);
  EXPECT_EQ(Crc32TableEntry(1), 0x77073096u);
  EXPECT_EQ(Crc32TableEntry(128), 0xEDB88320u);
  EXPECT_EQ(Crc32TableEntry(255), 0x2D02EF8Du);
}

TEST(Crc32, UpdateGivesTheStandardValuesWholeOrInPieces) {
  EXPECT_EQ(Crc32Update(0, AsBytes("123456789"), 8), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(0, {}, 0), 0u) << "an empty array gives 0";
  EXPECT_EQ(Crc32Update(0, AsBytes("123456789"), 2), BitwiseCrc32("123")) << "stops at last index";
  EXPECT_EQ(Crc32Update(0, AsBytes("abc"), 99), BitwiseCrc32("abc")) << "never reads past the end";

  // Pieces of every length around the 16-byte fold, at every alignment, chained from 0.
  const std::string data = PseudoRandomBytes(5000, 7);
  for (size_t piece : {1u, 3u, 15u, 16u, 17u, 31u, 33u, 255u, 2048u}) {
    uint32_t value = 0;
    for (size_t at = 0; at < data.size(); at += piece) {
      const auto part = std::string_view(data).substr(at, piece);
      value = Crc32Update(value, AsBytes(part), static_cast<std::ptrdiff_t>(part.size()) - 1);
    }
    EXPECT_EQ(value, BitwiseCrc32(data)) << "pieces of " << piece;
  }
}

TEST(FileCrc32Hex, EqualsTheOnePieceCrcAtEveryChunkBoundary) {
  // Sizes around the 2048-byte pieces of the classic reader and around our own read size.
  for (size_t size : {1u, 16u, 2047u, 2048u, 2049u, 2050u, 4096u, 4097u, 262143u, 262144u,
                      262145u, 600001u}) {
    const std::string data = PseudoRandomBytes(size, static_cast<uint32_t>(size));
    TempFile file(L"crc.bin", data);
    EXPECT_EQ(FileCrc32Hex(file.Path()), Hex8(BitwiseCrc32(data))) << size << " bytes";
  }
}

TEST(FileCrc32Hex, PadsSmallValuesWithZeros) {
  // Find a short content whose CRC-32 is below 0x10000000, so the text must keep leading zeros.
  std::string data = "kelvo-0000";
  for (uint32_t n = 0; BitwiseCrc32(data) >= 0x10000000u; ++n) {
    data = "kelvo-" + std::to_string(n);
  }
  TempFile file(L"small_crc.bin", data);
  const std::wstring text = FileCrc32Hex(file.Path());
  EXPECT_EQ(text, Hex8(BitwiseCrc32(data)));
  EXPECT_EQ(text.size(), 8u);
  EXPECT_EQ(text[0], L'0');
}

TEST(FileCrc32Hex, PathFormsAndFilesWithoutAChecksum) {
  TempFile file(L"forms.bin", "A");
  TempFile empty(L"empty.bin", "");
  const std::wstring one_byte = Hex8(BitwiseCrc32("A"));
  const std::wstring& path = file.Path();

  struct Case {
    std::wstring path;
    std::wstring expected;
  };
  const Case cases[] = {
      {path, one_byte},
      {L"-" + path, one_byte},
      {L"--" + path, one_byte},
      {L"---" + path, L"00000000"},  // only two dashes are dropped
      {path + L" /switch", one_byte},  // FileExistsEx cuts the switch off
      {empty.Path(), L"00000000"},
      {path + L".missing", L"00000000"},
      {L"", L"00000000"},
      {L"-", L"00000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileCrc32Hex(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace kelvo
