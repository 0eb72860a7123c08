#include "trust/checksum.h"

#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(_M_X64)
#define KELVO_CRC_CLMUL 1
#include <emmintrin.h>
#include <wmmintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#endif

#include "platform/file_reader.h"
#include "platform/path_helpers.h"
#include "platform/text.h"

namespace kelvo {

namespace {

// Slicing by 16: table k maps a byte to its contribution k bytes further on, so sixteen bytes
// are folded with sixteen lookups and no dependency between them. Table 0 is the classic
// byte-at-a-time table.
constexpr size_t kSlices = 16;
uint32_t g_tables[kSlices][256];
bool g_table_ready = false;

// Bytes read per piece: large enough that the file system's cost per call does not show,
// small enough to keep memory bounded whatever the file's size.
constexpr size_t kReadPiece = 256 * 1024;

inline uint32_t Load32(const uint8_t* p) {
  // Little-endian assembly, so the folding below is right on any byte order.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t FoldBytes(uint32_t c, const uint8_t* p, size_t n) {
  while (n-- > 0) c = (c >> 8) ^ g_tables[0][(c ^ *p++) & 0xFF];
  return c;
}

uint32_t FoldTable(uint32_t c, const uint8_t* p, size_t n) {
  const auto& t = g_tables;
  while (n >= kSlices) {
    const uint32_t a = Load32(p) ^ c;
    const uint32_t b = Load32(p + 4);
    const uint32_t d = Load32(p + 8);
    const uint32_t e = Load32(p + 12);
    c = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
        t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
        t[7][d & 0xFF] ^ t[6][(d >> 8) & 0xFF] ^ t[5][(d >> 16) & 0xFF] ^ t[4][d >> 24] ^
        t[3][e & 0xFF] ^ t[2][(e >> 8) & 0xFF] ^ t[1][(e >> 16) & 0xFF] ^ t[0][e >> 24];
    p += kSlices;
    n -= kSlices;
  }
  return FoldBytes(c, p, n);
}

#if KELVO_CRC_CLMUL
// Carry-less multiplication (PCLMULQDQ) folds 64 bytes per step in four independent 128-bit
// lanes. Folding keeps the data's polynomial value modulo the CRC polynomial, so the 16 bytes
// left at the end have the same CRC as everything folded into them; the table finishes them.
// The constants are x^(512+32), x^(512-32), x^(128+32) and x^(128-32) modulo the polynomial,
// bit-reflected and shifted by one, as the reflected CRC needs.
bool g_has_clmul = false;

bool CpuHasClmul() {
#if defined(_MSC_VER)
  int info[4] = {};
  __cpuid(info, 1);
  return (info[2] & (1 << 1)) != 0;
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul");
#endif
}

#if defined(__GNUC__)
#define KELVO_TARGET_CLMUL __attribute__((target("pclmul,sse2")))
#else
#define KELVO_TARGET_CLMUL
#endif

KELVO_TARGET_CLMUL inline __m128i FoldStep(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00),
                                     _mm_clmulepi64_si128(x, k, 0x11)),
                       next);
}

// Consumes all whole 16-byte blocks of at least 64 bytes; `p` and `n` move past them.
KELVO_TARGET_CLMUL uint32_t FoldClmul(uint32_t c, const uint8_t*& p, size_t& n) {
  auto load = [](const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x1 = load(p + 16);
  __m128i x2 = load(p + 32);
  __m128i x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i by_four = _mm_set_epi64x(0x1C6E41596ll, 0x154442BD4ll);
  while (n >= 64) {
    x0 = FoldStep(x0, by_four, load(p));
    x1 = FoldStep(x1, by_four, load(p + 16));
    x2 = FoldStep(x2, by_four, load(p + 32));
    x3 = FoldStep(x3, by_four, load(p + 48));
    p += 64;
    n -= 64;
  }
  const __m128i by_one = _mm_set_epi64x(0x0CCAA009Ell, 0x1751997D0ll);
  x0 = FoldStep(x0, by_one, x1);
  x0 = FoldStep(x0, by_one, x2);
  x0 = FoldStep(x0, by_one, x3);
  while (n >= 16) {
    x0 = FoldStep(x0, by_one, load(p));
    p += 16;
    n -= 16;
  }
  uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x0);
  return FoldTable(0, rest, sizeof rest);
}
#endif

uint32_t Fold(uint32_t c, const uint8_t* p, size_t n) {
#if KELVO_CRC_CLMUL
  if (g_has_clmul && n >= 128) c = FoldClmul(c, p, n);
#endif
  return FoldTable(c, p, n);
}

}  // namespace

void BuildCrc32Table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    g_tables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n) {
    for (size_t k = 1; k < kSlices; ++k) {
      const uint32_t prev = g_tables[k - 1][n];
      g_tables[k][n] = (prev >> 8) ^ g_tables[0][prev & 0xFF];
    }
  }
#if KELVO_CRC_CLMUL
  g_has_clmul = CpuHasClmul();
#endif
  g_table_ready = true;
}

bool Crc32TableReady() { return g_table_ready; }

uint32_t Crc32TableEntry(size_t n) {
  if (!g_table_ready) BuildCrc32Table();
  return n < 256 ? g_tables[0][n] : 0;
}

uint32_t Crc32Update(uint32_t value, std::span<const uint8_t> bytes, std::ptrdiff_t last_index) {
  if (!g_table_ready) BuildCrc32Table();
  if (bytes.empty()) return 0;
  if (last_index < 0) return value;
  const size_t count =
      static_cast<size_t>(last_index) < bytes.size() ? static_cast<size_t>(last_index) + 1
                                                     : bytes.size();
  return ~Fold(~value, bytes.data(), count);
}

std::optional<std::wstring> ChecksumSourcePath(std::wstring path) {
  if (StartsWith(path, L"-")) path.erase(0, 1);
  if (StartsWith(path, L"-")) path.erase(0, 1);
  if (path.empty() || !FileExistsEx(path)) return std::nullopt;
  return path;
}

std::optional<uint32_t> Crc32OfFile(FileReader& file) {
  if (!file.IsOpen()) return std::nullopt;
  const auto buffer = std::make_unique<uint8_t[]>(kReadPiece);
  uint32_t value = 0;
  for (;;) {
    const auto got = file.Read(buffer.get(), kReadPiece);
    if (!got) return std::nullopt;
    if (*got == 0) return value;
    value = Crc32Update(value, std::span<const uint8_t>(buffer.get(), *got),
                        static_cast<std::ptrdiff_t>(*got) - 1);
  }
}

std::wstring FileCrc32Hex(std::wstring path) {
  const auto source = ChecksumSourcePath(std::move(path));
  if (!source) return kNoChecksum;
  FileReader file(*source);
  const auto size = file.Size();
  if (!size || *size == 0) return kNoChecksum;
  const auto value = Crc32OfFile(file);
  return value ? Hex8(*value) : std::wstring(kNoChecksum);
}

}  // namespace kelvo
