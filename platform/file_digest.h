#pragma once
// SHA-256 through the system's cryptography (CNG), fed piece by piece.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kelvo {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256Hasher {
 public:
  Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;

  // False once any step has failed; Finish then gives nothing.
  bool Update(std::span<const uint8_t> bytes);
  // The digest of everything fed so far; the hasher cannot be fed afterwards.
  std::optional<Sha256Digest> Finish();

 private:
  // Owners of the provider and hash handles (this header stays free of <windows.h>).
  struct AlgorithmCloser {
    void operator()(void* algorithm) const;
  };
  struct HashCloser {
    void operator()(void* hash) const;
  };
  // Declared first, so that the hash is destroyed before its provider is closed.
  std::unique_ptr<void, AlgorithmCloser> algorithm_;
  std::unique_ptr<void, HashCloser> hash_;
  bool failed_ = false;
};

class FileReader;

// The SHA-256 of everything `file` holds from its current position on; nothing after a read
// error.
std::optional<Sha256Digest> Sha256OfFile(FileReader& file);

// The SHA-256 of a whole file, read sequentially in bounded pieces; nothing when the file
// cannot be opened or read.
std::optional<Sha256Digest> FileSha256(const std::wstring& path);

// 64 lower-case hexadecimal digits.
std::string DigestHex(const Sha256Digest& digest);

}  // namespace kelvo
