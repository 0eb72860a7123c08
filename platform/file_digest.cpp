/*
 * Wraps a CNG SHA-256 hash object whose provider and hash handles are opened in the constructor;
 * any failed step sets a lasting flag, so every later Update or Finish gives false or nothing.
 * Sha256OfFile feeds a FileReader through the hasher in 256 KiB reads until a zero-length read,
 * then finishes it, and DigestHex renders the resulting digest as text.
 */
#include "platform/file_digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "platform/file_reader.h"

namespace kelvo {

namespace {
// NTSTATUS success and informational codes are non-negative; only negative values are errors.
bool Ok(NTSTATUS status) { return status >= 0; }
}  // namespace

Sha256Hasher::Sha256Hasher() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!Ok(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
    failed_ = true;
    return;
  }
  algorithm_.reset(algorithm);
  // With a null object buffer the provider allocates the hash object itself (Windows 7 on).
  if (!Ok(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
    failed_ = true;
    return;
  }
  hash_.reset(hash);
}

void Sha256Hasher::AlgorithmCloser::operator()(void* algorithm) const {
  ::BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(algorithm), 0);
}

void Sha256Hasher::HashCloser::operator()(void* hash) const {
  ::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash));
}

bool Sha256Hasher::Update(std::span<const uint8_t> bytes) {
  if (failed_ || !hash_) return false;
  // Pieces are capped at 1 GiB so each length fits the ULONG that BCryptHashData takes; a 3 GiB
  // span, for example, is fed in three calls.
  constexpr size_t kMaxPiece = 1u << 30;
  while (!bytes.empty()) {
    const size_t piece = bytes.size() < kMaxPiece ? bytes.size() : kMaxPiece;
    if (!Ok(::BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_.get()),
                             const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(piece), 0))) {
      failed_ = true;
      return false;
    }
    bytes = bytes.subspan(piece);
  }
  return true;
}

std::optional<Sha256Digest> Sha256Hasher::Finish() {
  if (failed_ || !hash_) return std::nullopt;
  Sha256Digest digest{};
  const bool ok = Ok(::BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_.get()), digest.data(),
                                        static_cast<ULONG>(digest.size()), 0));
  failed_ = true;  // a finished hash takes no more data
  if (!ok) return std::nullopt;
  return digest;
}

std::optional<Sha256Digest> FileSha256(const std::wstring& path) {
  FileReader file(path);
  return Sha256OfFile(file);
}

std::optional<Sha256Digest> Sha256OfFile(FileReader& file) {
  if (!file.IsOpen()) return std::nullopt;
  Sha256Hasher hasher;
  std::vector<uint8_t> buffer(256 * 1024);
  for (;;) {
    const auto got = file.Read(buffer.data(), buffer.size());
    if (!got) return std::nullopt;
    // A zero-byte read marks the end of the file, while a read error ends with nothing rather than
    // a digest of part of the file.
    if (*got == 0) break;
    if (!hasher.Update(std::span<const uint8_t>(buffer.data(), *got))) return std::nullopt;
  }
  return hasher.Finish();
}

std::string DigestHex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (const uint8_t b : digest) {
    // Each byte gives two digits, high nibble first: 0x3c becomes "3c".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

}  // namespace kelvo
