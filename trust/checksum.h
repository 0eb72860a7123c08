#pragma once
// The checksum text of a file: its standard CRC-32 (the reflected polynomial 0xEDB88320, the
// same values as zlib's crc32), as eight upper-case hexadecimal digits. The CRC is computed
// with carry-less multiplication where the processor has it, else sixteen bytes at a time
// through lookup tables; every form gives the same values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelvo {

class FileReader;

// The checksum text of a file that has none (missing, empty, unreadable, or an empty path).
inline constexpr wchar_t kNoChecksum[] = L"00000000";

// Fills the CRC table once more (same values every time) and marks it built. Crc32Update builds
// it on first use, so calling this is only a way to pay the cost up front.
void BuildCrc32Table();
bool Crc32TableReady();
// Entry n (0 to 255) of the 256-entry table of the standard CRC-32.
uint32_t Crc32TableEntry(size_t n);

// Feeds bytes[0..last_index] into a running CRC-32 and returns the new value: the first piece
// starts from 0, every further piece from the previous result, and the pieces give together the
// value of one pass. An empty byte array gives 0; last_index past the end stops at the end.
uint32_t Crc32Update(uint32_t value, std::span<const uint8_t> bytes, std::ptrdiff_t last_index);

// Where the checksum of `path` is read from: the path without one or two leading "-", after
// FileExistsEx has had its say on it (it may cut a "/" switch off). Nothing when the path is
// empty or names no file.
std::optional<std::wstring> ChecksumSourcePath(std::wstring path);

// The CRC-32 of everything `file` holds from its current position on, read in bounded pieces.
// Nothing after a read error.
std::optional<uint32_t> Crc32OfFile(FileReader& file);

// The checksum text of the file at `path` (see ChecksumSourcePath): "00000000" for an empty
// path, a missing or empty file, or a read error.
std::wstring FileCrc32Hex(std::wstring path);

}  // namespace kelvo
