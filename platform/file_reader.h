#pragma once
// Sequential raw-byte reading of one file, opened for reading only and shared with other
// programs (they may read, write or delete it meanwhile). The file is closed when the reader
// goes out of scope, on every path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kelvo {

class FileReader {
 public:
  explicit FileReader(const std::wstring& path);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool IsOpen() const;
  // The file's length in bytes as it is now; nothing when it cannot be read.
  std::optional<uint64_t> Size() const;
  // Reads up to `count` bytes into `buffer`: the number read (0 at the end of the file), or
  // nothing after a read error.
  std::optional<size_t> Read(void* buffer, size_t count);
  // Goes back to the first byte; false when that fails.
  bool Rewind();

 private:
  // Closes the file handle (this header stays free of <windows.h>).
  struct Closer {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Closer> handle_;  // empty when the file could not be opened
};

}  // namespace kelvo
