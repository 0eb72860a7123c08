// Times FileCrc32Hex against zlib's crc32 on the same 64 MiB file, in one run, and prints the
// throughputs and their ratio. Both sides read the file the same way (same reader, same piece
// size), so the file reads cost both the same; the in-memory figures show the CRC alone.
//
//   crc32_bench [MiB]     (default 64)

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_reader.h"
#include "platform/text.h"
#include "trust/checksum.h"

namespace {

// ZlibFileCrc reads with this size too, so both sides make the same number of reads: a 64 MiB file
// takes 256 of them.
constexpr size_t kPiece = 256 * 1024;  // the piece size FileCrc32Hex reads with
// Each timing keeps the fastest of this many runs, so a run slowed by other work does not count.
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A 64-bit xorshift with shifts 13, 7 and 17 and a fixed nonzero seed, keeping the low byte of
// each step, so every run hashes the same data.
std::vector<uint8_t> PseudoRandomBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

// Writes the whole buffer in one call and reports success only when every byte was written; false
// when the file cannot be created.
bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

// Stops at a failed read or a zero-byte read, and starts from crc32(0, Z_NULL, 0), zlib's starting
// value; the result is the raw value, not text.
uint32_t ZlibFileCrc(const std::wstring& path) {
  kelvo::FileReader file(path);
  const auto buffer = std::make_unique<uint8_t[]>(kPiece);
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const auto got = file.Read(buffer.get(), kPiece);
    if (!got || *got == 0) break;
    crc = crc32(crc, buffer.get(), static_cast<uInt>(*got));
  }
  return static_cast<uint32_t>(crc);
}

template <typename F>
double BestSeconds(F&& run) {
  // Starts far above any real time, so the first round always replaces it.
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 64;
  const size_t size = mib * 1024 * 1024;
  // A non-numeric or zero argument makes atoi give 0, which ends the run with exit code 2.
  if (size == 0) return 2;

  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, folder);
  // GetTempPathW returns a path ending in a backslash, so the file name is appended directly.
  const std::wstring path = std::wstring(folder) + L"kelvo_crc32_bench.bin";
  const std::vector<uint8_t> data = PseudoRandomBytes(size);
  if (!WriteFileBytes(path, data)) {
    std::fprintf(stderr, "cannot write the test file\n");
    return 1;
  }

  kelvo::BuildCrc32Table();
  std::wstring ours_text;
  uint32_t zlib_value = 0;
  ours_text = kelvo::FileCrc32Hex(path);  // warm the file cache for both sides
  const double file_ours = BestSeconds([&] { ours_text = kelvo::FileCrc32Hex(path); });
  const double file_zlib = BestSeconds([&] { zlib_value = ZlibFileCrc(path); });

  uint32_t mem_ours = 0;
  uLong mem_zlib = 0;
  const double memory_ours = BestSeconds([&] {
    // The last argument is the size minus one; mem_ours must still equal zlib's CRC of all the
    // bytes for the run to pass.
    mem_ours = kelvo::Crc32Update(0, data, static_cast<std::ptrdiff_t>(data.size()) - 1);
  });
  const double memory_zlib = BestSeconds(
      [&] { mem_zlib = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())); });
  ::DeleteFileW(path.c_str());

  // Three checks must all agree: the file texts, the two in-memory values, and the in-memory value
  // against the file value.
  const bool same = ours_text == kelvo::Hex8(zlib_value) && mem_ours == mem_zlib &&
                    mem_ours == zlib_value;
  // Throughput is this figure over the best seconds, for example 64 MiB in 0.1 s gives 640 MiB/s;
  // each ratio is zlib's time over ours, so above 1 means ours is faster.
  const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
  std::printf("file of %zu MiB, best of %d rounds, zlib %s\n", mib, kRounds, zlibVersion());
  std::printf("checksum          FileCrc32Hex %ls   zlib %08X   %s\n", ours_text.c_str(),
              static_cast<unsigned>(zlib_value), same ? "identical" : "DIFFERENT");
  std::printf("file   FileCrc32Hex %8.1f MiB/s   zlib crc32 %8.1f MiB/s   ratio %.2f\n",
              mb / file_ours, mb / file_zlib, file_zlib / file_ours);
  std::printf("memory Crc32Update  %8.1f MiB/s   zlib crc32 %8.1f MiB/s   ratio %.2f\n",
              mb / memory_ours, mb / memory_zlib, memory_zlib / memory_ours);
  // Exit code 1 flags a checksum mismatch even when the timings printed.
  return same ? 0 : 1;
}
