// Computes entries of the known-good table (trust/known_good_table.inc) from the files it is
// given, so that every entry can be traced to a real file.
//
//   known_good_gen --out FILE [--source TEXT] [--guarded] PATTERN...
//
// Each PATTERN is a file or a folder with a wildcard name ("C:\windows\system32\*.exe").
// --guarded adds the files of this system that the guard meets in the registry: the image of
// every service (drivers included) and the server of every in-process object listed under the
// guarded keys, in both registry views; only programs, libraries, drivers and controls (.exe,
// .dll, .sys, .ocx) that exist are taken. Empty files are skipped, and a file whose content was
// already listed (same SHA-256) is listed once.
// The output is sorted by path and records, for each entry, the file and its version.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <initializer_list>
#include <vector>

#include "guard/locations.h"
#include "platform/file_digest.h"
#include "platform/path_helpers.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "trust/checksum.h"
#include "trust/version_info.h"

namespace {

// A C++ wide string literal body: backslashes and quotes escaped, anything outside printable
// ASCII written as a universal character name.
std::string Literal(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) {
    if (c == L'\\' || c == L'"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

std::vector<std::wstring> Expand(const std::wstring& pattern) {
  std::vector<std::wstring> files;
  const auto slash = pattern.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      files.push_back(folder + found.cFileName);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return files;
}

// The file a registered command or server path names, when it is one of the kinds the guard
// checks and it exists; else the empty text.
std::wstring RegisteredFile(std::wstring text) {
  text = kelvo::Trim(text);
  if (text.empty()) return {};
  kelvo::ExpandSystemPath(text);
  std::wstring file = kelvo::ResolveCommandPath(text);
  if (!kelvo::FileExistsEx(file)) return {};
  const std::wstring lowered = kelvo::ToLower(file);
  for (const wchar_t* kind : {L".exe", L".dll", L".sys", L".ocx"}) {
    if (kelvo::EndsWith(lowered, kind)) return file;
  }
  return {};
}

// The files the guard meets in this system's registry: service images and the servers of the
// objects listed under the guarded keys.
std::vector<std::wstring> GuardedFiles() {
  std::vector<std::wstring> files;
  const auto add = [&files](const std::wstring& text) {
    if (std::wstring file = RegisteredFile(text); !file.empty()) files.push_back(file);
  };
  const std::wstring services = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";
  std::vector<std::wstring> names;
  kelvo::RegistryAccess registry;
  registry.EnumKeys(services, names);
  for (const auto& name : names) add(registry.ReadString(services + name, L"ImagePath"));

  // The object locations of the guard's own table, each in the views the guard scans it in.
  for (const kelvo::RegistryLocation& location : kelvo::RegistryLocations()) {
    if (location.kind == kelvo::LocationKind::CommandValues) continue;
    for (const auto view : {kelvo::RegistryView::Native, kelvo::RegistryView::Bits32}) {
      if (view == kelvo::RegistryView::Bits32 && !location.both_views) continue;
      const kelvo::RegistryAccess in_view(view);
      std::vector<std::wstring> clsids;
      std::vector<std::wstring> values;
      in_view.EnumKeys(location.key, clsids);
      in_view.EnumValueNames(location.key, values);
      clsids.insert(clsids.end(), values.begin(), values.end());
      for (const auto& clsid : clsids) {
        std::wstring server = in_view.ReadString(L"HKEY_CLASSES_ROOT\\CLSID\\" + clsid + L"\\InprocServer32", L"");
        // A bare name is looked for where the value-list guard completes it.
        if (server.find(L'\\') == std::wstring::npos && !server.empty()) {
          kelvo::CompleteWithFolder(server, kelvo::GetSystemDir());
          kelvo::CompleteWithFolder(server, kelvo::GetWindowsDir());
        }
        add(server);
      }
    }
  }
  return files;
}

std::wstring WineVersion() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  using Fn = const char*(__cdecl*)();
  const auto fn = ntdll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(
                              ::GetProcAddress(ntdll, "wine_get_version")))
                        : nullptr;
  return fn ? kelvo::FromAnsi(fn()) : std::wstring();
}

struct Entry {
  std::wstring path;
  uint64_t size = 0;
  std::wstring checksum;
  std::string sha256;
  std::wstring version;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring out_path;
  std::wstring source;
  std::vector<std::wstring> patterns;
  bool guarded = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--guarded") {
      guarded = true;
    } else if (arg == L"--out" && i + 1 < argc) {
      out_path = argv[++i];
    } else if (arg == L"--source" && i + 1 < argc) {
      source = argv[++i];
    } else {
      patterns.push_back(arg);
    }
  }
  if (out_path.empty() || (patterns.empty() && !guarded)) {
    std::fprintf(stderr, "usage: known_good_gen --out FILE [--source TEXT] [--guarded] PATTERN...\n");
    return 2;
  }

  std::map<std::wstring, std::wstring> files;  // lower-cased path -> path, sorted, once each
  for (const auto& pattern : patterns) {
    for (const auto& file : Expand(pattern)) files.emplace(kelvo::ToLower(file), file);
  }
  if (guarded) {
    for (const auto& file : GuardedFiles()) files.emplace(kelvo::ToLower(file), file);
  }

  kelvo::BuildCrc32Table();
  std::vector<Entry> entries;
  std::set<std::string> seen;
  kelvo::VersionRecord record;
  for (const auto& [key, path] : files) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) continue;
    Entry entry;
    entry.path = path;
    entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (entry.size == 0) continue;
    entry.checksum = kelvo::FileCrc32Hex(path);
    const auto digest = kelvo::FileSha256(path);
    if (!digest || entry.checksum == kelvo::kNoChecksum) {
      std::fprintf(stderr, "known_good_gen: cannot read %s\n", kelvo::ToUtf8(path).c_str());
      return 1;
    }
    entry.sha256 = kelvo::DigestHex(*digest);
    if (!seen.insert(entry.sha256).second) continue;
    entry.version = kelvo::Trim(kelvo::GetVersionField(path, record).FileVersion);
    entries.push_back(std::move(entry));
  }

  std::string text;
  text += "// Known-good program files: size, checksum text (CRC-32), SHA-256, and the file each\n";
  text += "// entry was computed from. Generated by tools/known_good_gen; do not edit by hand.\n";
  const auto add = [&text](std::initializer_list<std::string_view> pieces) {
    for (const auto piece : pieces) text.append(piece);
  };
  const std::wstring wine = WineVersion();
  if (!wine.empty()) add({"// Computed under Wine ", kelvo::ToUtf8(wine), ".\n"});
  if (!source.empty()) add({"// Source: ", kelvo::ToUtf8(source), "\n"});
  text += "// Patterns:";
  for (const auto& pattern : patterns) add({" ", kelvo::ToUtf8(pattern)});
  if (guarded) {
    text += "\n// And the files the guard meets in the registry: service images (drivers included) and\n"
            "// the servers of the objects listed under the guarded keys, in both registry views.";
  }
  add({"\n// Entries: ", std::to_string(entries.size()), "\n"});
  for (const auto& entry : entries) {
    std::wstring note = entry.path;
    note += entry.version.empty() ? std::wstring(L" (no version resource)")
                                  : L" (version " + entry.version + L")";
    add({"{", std::to_string(entry.size), "u, L\"", kelvo::ToUtf8(entry.checksum), "\", \"", entry.sha256,
         "\",\n L\"", Literal(note), "\"},\n"});
  }

  FILE* out = _wfopen(out_path.c_str(), L"wb");
  if (!out) {
    std::fprintf(stderr, "known_good_gen: cannot write %s\n", kelvo::ToUtf8(out_path).c_str());
    return 1;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
