// Times, for each kind of startup location, the guard's work over N entries that the approval
// list settles (the scanner over its location, called the way the guard pass calls it) against a
// floor: the least work any guard must do over the same entries, written here with plain Win32
// calls (read the list once into a hash set, enumerate the location, read each entry, ask the
// file system about its file once, look it up; the hosts file is also written back once, as every
// pass over it must). Both run in the same process and prefix, one after the other, best of
// several rounds; the ratio of the two is what the guard costs above the floor per entry.
//
// A location may hold entries of the prefix's own (the system's services, the hosts file's
// first lines), and a scan has costs of its own that do not grow with its entries (the list is
// read and indexed once, the hosts file is written back once). So both are timed over the
// location with one settled entry too (before and after the N), and the time per entry is the
// time the other N - 1 add,
// divided by N - 1; the times with one entry are printed beside it (in milliseconds), and so are
// the plain totals divided by N and their ratio.
//
//   pass_floor_bench [--whole] [--only=KIND] [small N] [large N] [rounds]   (default 250 1000 15)
//
// Everything the kinds' runs add (values, keys, files, hosts lines) is removed, and the approval
// list, the settings and the hosts file are put back as they were.
//
// With --whole it then times the whole pass with the first-run protection settings after a first
// pass that approved whatever it asked about (the state of every later logon: nothing to ask),
// against the floor over every location that pass visits. That part leaves the prefix as a first
// run leaves it (the shell registration, the list of what it approved): give it a fresh prefix of
// its own (see README).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/guard_pass.h"
#include "guard/alert_presenter.h"
#include "platform/path_helpers.h"
#include "platform/registry_access.h"
#include "scanners/clsid_object_scanner.h"
#include "scanners/folder_scanner.h"
#include "scanners/hosts_file_guard.h"
#include "scanners/registry_value_scanner.h"
#include "scanners/service_scanner.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kRoot[] = L"C:\\kelvo-bench";
constexpr wchar_t kPrograms[] = L"C:\\kelvo-bench\\Programs";
constexpr wchar_t kStartup[] = L"C:\\kelvo-bench\\Startup";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kHelpersKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
constexpr wchar_t kHooksKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks";
constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";

std::wstring HKLM(std::wstring_view key) { return L"HKEY_LOCAL_MACHINE\\" + std::wstring(key); }
std::wstring HKCU(std::wstring_view key) { return L"HKEY_CURRENT_USER\\" + std::wstring(key); }

class CountingPresenter : public kelvo::AlertPresenter {
 public:
  kelvo::AlertAnswer Present(const kelvo::AlertRequest&) override { return Count(); }
  kelvo::AlertAnswer PresentHostEntry(const kelvo::HostsAlertRequest&) override { return Count(); }
  kelvo::HomepageAnswer PresentHomepage(const kelvo::HomepageAlertRequest&) override {
    ++alerts;
    return {};
  }
  int alerts = 0;

 private:
  kelvo::AlertAnswer Count() {
    ++alerts;
    return kelvo::AlertAnswer::Approve;
  }
};

// ---- Setup helpers ---------------------------------------------------------------------------

std::wstring Numbered(const wchar_t* stem, int i) { return stem + std::to_wstring(i); }
std::wstring Clsid(int i) {
  wchar_t text[64];
  ::wsprintfW(text, L"{4B5EBE00-0000-4000-8000-%012d}", i);
  return text;
}
std::wstring ProgramFile(const wchar_t* stem, int i) {
  return std::wstring(kPrograms) + L"\\" + Numbered(stem, i);
}

void MakeFile(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ::WriteFile(file, "MZ", 2, nullptr, nullptr);
  ::CloseHandle(file);
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  ::CloseHandle(file);
  return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes, bool flush = false) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (flush) ::FlushFileBuffers(file);
  ::CloseHandle(file);
}

// ---- The floor -------------------------------------------------------------------------------

// The list read once: one hash set of its lines, lower case.
class FloorList {
 public:
  FloorList() {
    const auto bytes = ReadBytes(kelvo::ApprovalListPath());
    if (!bytes) return;
    std::wstring text(bytes->size(), L'\0');
    text.resize(::MultiByteToWideChar(CP_ACP, 0, bytes->data(), static_cast<int>(bytes->size()),
                                      text.data(), static_cast<int>(text.size())));
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(L"\r\n", start);
      if (end == std::wstring::npos) end = text.size();
      lines_.insert(Lower(text.substr(start, end - start)));
      start = end + 2;
    }
  }
  bool Has(const std::wstring& text) const { return lines_.count(Lower(text)) != 0; }
  static std::wstring Lower(std::wstring text) {
    ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
  }

 private:
  std::unordered_set<std::wstring> lines_;
};

// One attribute query: existence, size and time.
bool Stat(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

// The program a command names: the quoted text, or the text up to the first blank.
std::wstring CommandFile(const std::wstring& command) {
  if (!command.empty() && command[0] == L'"') {
    const size_t end = command.find(L'"', 1);
    return command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
  }
  return command.substr(0, command.find(L' '));
}

REGSAM ViewFlag(kelvo::RegistryView view) {
  return view == kelvo::RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

// Every string value of a key: its data's program stat-ed and looked up.
size_t FloorValues(const FloorList& list, HKEY root, const wchar_t* key, kelvo::RegistryView view) {
  HKEY handle;
  if (::RegOpenKeyExW(root, key, 0, KEY_READ | ViewFlag(view), &handle) != ERROR_SUCCESS) return 0;
  size_t found = 0;
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(65536);
  for (DWORD i = 0;; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG result =
        ::RegEnumValueW(handle, i, name.data(), &name_size, nullptr, &type, data.data(), &data_size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    const std::wstring command(reinterpret_cast<const wchar_t*>(data.data()),
                               ::wcsnlen(reinterpret_cast<const wchar_t*>(data.data()), data_size / 2));
    const std::wstring file = CommandFile(command);
    Stat(file);
    if (list.Has(file)) ++found;
  }
  ::RegCloseKey(handle);
  return found;
}

std::wstring ReadText(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view) {
  wchar_t data[4096];
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  HKEY handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return L"";
  const LONG result =
      ::RegQueryValueExW(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  ::RegCloseKey(handle);
  if (result != ERROR_SUCCESS) return L"";
  data[size / sizeof(wchar_t)] = L'\0';
  return data;
}

// The names of a key's subkeys or of its values.
std::vector<std::wstring> Names(HKEY root, const wchar_t* key, REGSAM view, bool values) {
  std::vector<std::wstring> names;
  HKEY handle;
  if (::RegOpenKeyExW(root, key, 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return names;
  wchar_t name[16384];
  for (DWORD i = 0;; ++i) {
    DWORD size = 16384;
    const LONG result = values ? ::RegEnumValueW(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr)
                               : ::RegEnumKeyExW(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result == ERROR_SUCCESS) names.emplace_back(name, size);
  }
  ::RegCloseKey(handle);
  return names;
}

// Objects listed by subkey (helper objects) or by value name (the CLSID lists): each server
// path read from the class's InprocServer32 key, stat-ed and looked up.
size_t FloorObjects(const FloorList& list, const wchar_t* key, kelvo::RegistryView view, bool by_value) {
  size_t found = 0;
  for (const std::wstring& clsid : Names(HKEY_LOCAL_MACHINE, key, ViewFlag(view), by_value)) {
    const std::wstring server =
        ReadText(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid + L"\\InprocServer32", nullptr, ViewFlag(view));
    Stat(server);
    if (list.Has(server)) ++found;
  }
  return found;
}

size_t FloorServices(const FloorList& list) {
  size_t found = 0;
  for (const std::wstring& name : Names(HKEY_LOCAL_MACHINE, kServicesKey, 0, false)) {
    HKEY handle;
    const std::wstring key = std::wstring(kServicesKey) + L"\\" + name;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) continue;
    DWORD start = 0;
    DWORD size = sizeof start;
    ::RegQueryValueExW(handle, L"Start", nullptr, nullptr, reinterpret_cast<BYTE*>(&start), &size);
    wchar_t image[4096];
    size = sizeof image - sizeof(wchar_t);
    if (::RegQueryValueExW(handle, L"ImagePath", nullptr, nullptr, reinterpret_cast<BYTE*>(image),
                           &size) != ERROR_SUCCESS) {
      size = 0;
    }
    image[size / sizeof(wchar_t)] = L'\0';
    ::RegCloseKey(handle);
    if (start != 2 || image[0] == L'\0') continue;
    Stat(CommandFile(image));
    if (list.Has(std::wstring(L"Service: ") + image)) ++found;
  }
  return found;
}

size_t FloorFolder(const FloorList& list, const std::wstring& folder) {
  size_t found = 0;
  WIN32_FIND_DATAW data;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring path = folder + L"\\" + data.cFileName;
    Stat(path);
    if (list.Has(path)) ++found;
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  return found;
}

// Every pass over the hosts file ends by writing its lines back with CR LF ends (commented out
// where denied), so the least a hosts guard must do includes one flushed write of the file.
size_t FloorHosts(const FloorList& list) {
  const std::wstring path = kelvo::GetSystemDir() + L"\\drivers\\etc\\hosts";
  const auto bytes = ReadBytes(path);
  if (!bytes) return 0;
  std::string rewritten;
  rewritten.reserve(bytes->size() + bytes->size() / 16);
  size_t found = 0;
  size_t start = 0;
  while (start < bytes->size()) {
    size_t end = bytes->find('\n', start);
    if (end == std::string::npos) end = bytes->size();
    std::string line = bytes->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    rewritten.append(line).append("\r\n");
    if (line.empty() || line[0] == '#') continue;
    std::wstring wide(line.size(), L'\0');
    wide.resize(::MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()),
                                      wide.data(), static_cast<int>(wide.size())));
    if (list.Has(L"Host: " + wide)) ++found;
  }
  WriteBytes(path, rewritten, /*flush=*/true);
  return found;
}

// ---- The kinds -------------------------------------------------------------------------------

struct Kind {
  const char* name;
  // Creates n settled entries and returns the list lines that settle them.
  std::function<std::vector<std::wstring>(int)> create;
  std::function<void(int)> remove;
  std::function<void(kelvo::GuardContext&)> pass;
  std::function<size_t(const FloorList&)> floor;
};

// Both views, native first, as the pass scans the machine's locations.
template <typename Scan>
void BothViews(Scan scan) {
  scan(kelvo::RegistryView::Native);
  scan(kelvo::RegistryView::Bits32);
}

std::vector<Kind> Kinds() {
  std::vector<Kind> kinds;
  kinds.push_back({"Run values",
                   [](int n) {
                     kelvo::RegistryAccess registry;
                     std::vector<std::wstring> lines;
                     for (int i = 0; i < n; ++i) {
                       const std::wstring file = ProgramFile(L"app", i) + L".exe";
                       MakeFile(file);
                       registry.WriteString(HKCU(kRunKey), Numbered(L"KelvoBench", i),
                                            L"\"" + file + L"\" /background");
                       lines.push_back(file);
                     }
                     return lines;
                   },
                   [](int n) {
                     kelvo::RegistryAccess registry;
                     for (int i = 0; i < n; ++i) {
                       registry.KillValue(HKCU(kRunKey), Numbered(L"KelvoBench", i));
                       ::DeleteFileW((ProgramFile(L"app", i) + L".exe").c_str());
                     }
                   },
                   [](kelvo::GuardContext& context) {
                     kelvo::ScanRegistryValues(context, HKCU(kRunKey), L"", kelvo::RegistryView::Native);
                   },
                   [](const FloorList& list) {
                     return FloorValues(list, HKEY_CURRENT_USER, kRunKey, kelvo::RegistryView::Native);
                   }});
  kinds.push_back({"Startup-folder files",
                   [](int n) {
                     std::vector<std::wstring> lines;
                     for (int i = 0; i < n; ++i) {
                       const std::wstring file = std::wstring(kStartup) + L"\\" + Numbered(L"app", i) + L".lnk";
                       MakeFile(file);
                       lines.push_back(file);
                     }
                     return lines;
                   },
                   [](int n) {
                     for (int i = 0; i < n; ++i) {
                       ::DeleteFileW((std::wstring(kStartup) + L"\\" + Numbered(L"app", i) + L".lnk").c_str());
                     }
                   },
                   [](kelvo::GuardContext& context) {
                     std::wstring folder = kStartup;
                     kelvo::ScanStartupFolder(context, folder);
                   },
                   [](const FloorList& list) { return FloorFolder(list, kStartup); }});
  kinds.push_back({"scheduled tasks",
                   [](int n) {
                     std::vector<std::wstring> lines;
                     for (int i = 0; i < n; ++i) {
                       const std::wstring file = kelvo::GetWindowsDir() + L"\\Tasks\\" + Numbered(L"kelvobench", i) + L".job";
                       MakeFile(file);
                       lines.push_back(file);
                     }
                     return lines;
                   },
                   [](int n) {
                     for (int i = 0; i < n; ++i) {
                       ::DeleteFileW((kelvo::GetWindowsDir() + L"\\Tasks\\" + Numbered(L"kelvobench", i) + L".job").c_str());
                     }
                   },
                   [](kelvo::GuardContext& context) {
                     std::wstring folder = kelvo::GetWindowsDir() + L"\\Tasks";
                     kelvo::ScanTaskFolder(context, folder);
                   },
                   [](const FloorList& list) { return FloorFolder(list, kelvo::GetWindowsDir() + L"\\Tasks"); }});
  const auto make_objects = [](int n, bool by_value) {
    kelvo::RegistryAccess registry;
    std::vector<std::wstring> lines;
    for (int i = 0; i < n; ++i) {
      const std::wstring file = ProgramFile(by_value ? L"hook" : L"helper", i) + L".dll";
      const std::wstring clsid = Clsid(i + (by_value ? 500000 : 0));
      MakeFile(file);
      if (by_value) {
        registry.WriteString(HKLM(kHooksKey), clsid, L"");
      } else {
        registry.WriteString(HKLM(kHelpersKey) + L"\\" + clsid, L"@", L"");
      }
      registry.WriteString(L"HKEY_CLASSES_ROOT\\CLSID\\" + clsid, L"@", L"Bench object");
      registry.WriteString(L"HKEY_CLASSES_ROOT\\CLSID\\" + clsid + L"\\InprocServer32", L"@", file);
      lines.push_back(file);
    }
    return lines;
  };
  const auto remove_objects = [](int n, bool by_value) {
    kelvo::RegistryAccess registry;
    for (int i = 0; i < n; ++i) {
      const std::wstring clsid = Clsid(i + (by_value ? 500000 : 0));
      if (by_value) {
        registry.KillValue(HKLM(kHooksKey), clsid);
      } else {
        registry.KillKey(HKLM(kHelpersKey) + L"\\" + clsid);
      }
      registry.KillKey(L"HKEY_CLASSES_ROOT\\CLSID\\" + clsid + L"\\InprocServer32");
      registry.KillKey(L"HKEY_CLASSES_ROOT\\CLSID\\" + clsid);
      ::DeleteFileW((ProgramFile(by_value ? L"hook" : L"helper", i) + L".dll").c_str());
    }
  };
  kinds.push_back({"browser helper objects",
                   [=](int n) { return make_objects(n, false); },
                   [=](int n) { remove_objects(n, false); },
                   [](kelvo::GuardContext& context) {
                     BothViews([&](kelvo::RegistryView view) {
                       kelvo::ScanBrowserHelperObjects(context, HKLM(kHelpersKey), view);
                     });
                   },
                   [](const FloorList& list) {
                     size_t found = 0;
                     BothViews([&](kelvo::RegistryView view) { found += FloorObjects(list, kHelpersKey, view, false); });
                     return found;
                   }});
  kinds.push_back({"CLSID value lists",
                   [=](int n) { return make_objects(n, true); },
                   [=](int n) { remove_objects(n, true); },
                   [](kelvo::GuardContext& context) {
                     BothViews([&](kelvo::RegistryView view) {
                       kelvo::ScanClsidValueList(context, HKLM(kHooksKey), view);
                     });
                   },
                   [](const FloorList& list) {
                     size_t found = 0;
                     BothViews([&](kelvo::RegistryView view) { found += FloorObjects(list, kHooksKey, view, true); });
                     return found;
                   }});
  // Each service in a folder of its own, as installed services are.
  kinds.push_back({"services",
                   [](int n) {
                     kelvo::RegistryAccess registry;
                     std::vector<std::wstring> lines;
                     for (int i = 0; i < n; ++i) {
                       const std::wstring folder = ProgramFile(L"Vendor", i);
                       const std::wstring image = folder + L"\\service.exe -service";
                       ::CreateDirectoryW(folder.c_str(), nullptr);
                       MakeFile(folder + L"\\service.exe");
                       const std::wstring key = HKLM(kServicesKey) + L"\\" + Numbered(L"KelvoBench", i);
                       registry.WriteString(key, L"ImagePath", image);
                       registry.WriteDWORD(key, L"Start", 2);
                       lines.push_back(L"Service: " + image);
                     }
                     return lines;
                   },
                   [](int n) {
                     kelvo::RegistryAccess registry;
                     for (int i = 0; i < n; ++i) {
                       registry.KillKey(HKLM(kServicesKey) + L"\\" + Numbered(L"KelvoBench", i));
                       ::DeleteFileW((ProgramFile(L"Vendor", i) + L"\\service.exe").c_str());
                       ::RemoveDirectoryW(ProgramFile(L"Vendor", i).c_str());
                     }
                   },
                   [](kelvo::GuardContext& context) { kelvo::ScanServices(context); },
                   [](const FloorList& list) { return FloorServices(list); }});
  kinds.push_back({"hosts-file lines",
                   [](int n) {
                     const std::wstring path = kelvo::GetSystemDir() + L"\\drivers\\etc\\hosts";
                     std::string bytes = ReadBytes(path).value_or("");
                     if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
                     std::vector<std::wstring> lines;
                     for (int i = 0; i < n; ++i) {
                       const std::string line = "10.9." + std::to_string(i / 250) + "." +
                                                std::to_string(i % 250) + " host" + std::to_string(i) +
                                                ".kelvo-bench.example";
                       bytes += line + "\r\n";
                       lines.push_back(L"Host: " + std::wstring(line.begin(), line.end()));
                     }
                     WriteBytes(path, bytes);
                     return lines;
                   },
                   [](int) {},  // the hosts file is put back whole by the caller
                   [](kelvo::GuardContext& context) { kelvo::GuardHostsFile(context); },
                   [](const FloorList& list) { return FloorHosts(list); }});
  return kinds;
}

struct Timing {
  double pass = 1e9;
  double floor = 1e9;
  int alerts = 0;
  size_t floor_found = 0;
};

template <typename Pass, typename Floor>
// The best of `rounds` rounds; quick locations get more rounds, up to half a second of them, so
// that the one-off costs that vary most (a flushed write) have as many chances to show their
// least as the slow locations get.
Timing BestOf(int rounds, Pass pass, Floor floor) {
  Timing timing;
  const auto began = Clock::now();
  const auto more = [&](int round) {
    return round < rounds ||
           (round < 20 * rounds && Clock::now() - began < std::chrono::milliseconds(500));
  };
  for (int round = 0; more(round); ++round) {
    CountingPresenter presenter;
    kelvo::GuardState state;
    kelvo::GuardContext context{state, presenter};
    auto start = Clock::now();
    pass(context);
    timing.pass = std::min(timing.pass, std::chrono::duration<double>(Clock::now() - start).count());
    timing.alerts += presenter.alerts;

    start = Clock::now();
    const FloorList list;
    timing.floor_found = floor(list);
    timing.floor = std::min(timing.floor, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return timing;
}

// The locations the pass visits with the first-run settings, for the floor of the whole pass.
size_t FloorWholePass(const FloorList& list) {
  using kelvo::RegistryView;
  size_t found = 0;
  static const wchar_t* const kUserKeys[] = {
      L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\RunEx",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run"};
  const bool startup = kelvo::IsFlagOn(kelvo::flag::kStartup);
  if (kelvo::IsFlagOn(kelvo::flag::kBho)) {
    BothViews([&](RegistryView view) {
      found += FloorObjects(list, kHelpersKey, view, false);
      found += FloorObjects(list, L"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar", view, true);
    });
  }
  if (startup) {
    found += FloorFolder(list, kelvo::GetWindowsDir() + L"\\Tasks");
    for (const wchar_t* key : kUserKeys) {
      found += FloorValues(list, HKEY_CURRENT_USER, key, RegistryView::Native);
    }
    BothViews([&](RegistryView view) {
      for (const wchar_t* key : kUserKeys) found += FloorValues(list, HKEY_LOCAL_MACHINE, key, view);
    });
    found += FloorFolder(list, kelvo::UserStartupFolder());
    found += FloorFolder(list, kelvo::CommonStartupFolder());
    BothViews([&](RegistryView view) {
      found += FloorObjects(list, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SharedTaskScheduler", view, true);
    });
  }
  if (kelvo::IsFlagOn(kelvo::flag::kMemoryHook)) {
    BothViews([&](RegistryView view) {
      found += FloorObjects(list, kHooksKey, view, true);
      found += FloorObjects(list, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", view, true);
    });
  }
  if (kelvo::IsFlagOn(kelvo::flag::kHosts)) found += FloorHosts(list);
  if (kelvo::IsFlagOn(kelvo::flag::kServices)) found += FloorServices(list);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  bool whole_pass = false;
  std::string only;  // --only=TEXT: only the kinds whose name holds TEXT
  std::vector<int> numbers;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--only=", 0) == 0) {
      only = arg.substr(7);
    } else if (arg == "--whole") {
      whole_pass = true;
    } else {
      numbers.push_back(std::atoi(argv[i]));
    }
  }
  const int sizes[] = {numbers.size() > 0 ? numbers[0] : 250, numbers.size() > 1 ? numbers[1] : 1000};
  const int rounds = numbers.size() > 2 ? std::max(1, numbers[2]) : 15;

  // What the runs change, kept to be put back.
  const std::wstring list_path = kelvo::ApprovalListPath();
  std::optional<std::vector<std::wstring>> old_list;
  if (::GetFileAttributesW(list_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    old_list = *kelvo::ReadApprovalLines();
  }
  const std::wstring hosts_path = kelvo::GetSystemDir() + L"\\drivers\\etc\\hosts";
  const std::optional<std::string> old_hosts = ReadBytes(hosts_path);
  kelvo::RegistryAccess registry;
  const bool had_settings = registry.KeyExists(kelvo::kSettingsKey);
  std::vector<std::wstring> old_flags;
  for (const wchar_t* flag : kelvo::kProtectionFlags) {
    old_flags.push_back(registry.ReadStoredText(kelvo::kSettingsKey, flag, L"\x1"));
  }
  const std::wstring old_first_time = registry.ReadStoredText(kelvo::kSettingsKey, kelvo::kFirstTime, L"\x1");
  ::CreateDirectoryW(kRoot, nullptr);
  ::CreateDirectoryW(kPrograms, nullptr);
  ::CreateDirectoryW(kStartup, nullptr);

  std::printf("guard work over N settled entries against the floor (plain Win32 over the same\n"
              "entries), best of %d rounds; times per entry in microseconds\n\n", rounds);
  std::printf("%-22s %5s %8s %8s %6s | %-15s | %8s %8s %6s\n", "", "", "per entry above one", "",
              "", "one entry (ms)", "total / N", "", "");
  std::printf("%-22s %5s %8s %8s %6s | %7s %7s | %8s %8s %6s\n", "kind", "N", "guard", "floor",
              "ratio", "guard", "floor", "guard", "floor", "ratio");
  for (const Kind& kind : Kinds()) {
    if (std::string(kind.name).find(only) == std::string::npos) continue;
    for (const int n : sizes) {
      if (n < 2) continue;
      // One entry, with an approval list of the same length: its first line settles the entry.
      // Timed before and after the N entries, the best of both: a burst of work elsewhere (the
      // registry server saving its files after the setup's many changes) then spoils neither.
      const auto time_one = [&] {
        std::vector<std::wstring> lines = kind.create(1);
        lines.resize(n, L"C:\\kelvo-bench\\elsewhere.exe");
        kelvo::RewriteApprovalList(lines);
        const Timing timing = BestOf(rounds, kind.pass, kind.floor);
        kind.remove(1);
        if (old_hosts) WriteBytes(hosts_path, *old_hosts);
        return timing;
      };
      Timing one = time_one();
      std::vector<std::wstring> lines = kind.create(n);
      kelvo::RewriteApprovalList(lines);
      const Timing t = BestOf(rounds, kind.pass, kind.floor);
      kind.remove(n);
      if (old_hosts) WriteBytes(hosts_path, *old_hosts);
      const Timing again = time_one();
      one.pass = std::min(one.pass, again.pass);
      one.floor = std::min(one.floor, again.floor);
      one.alerts += again.alerts;
      const double guard = std::max(0.0, t.pass - one.pass) / (n - 1);
      const double floor = std::max(1e-9, t.floor - one.floor) / (n - 1);
      std::printf("%-22s %5d %8.1f %8.1f %6.2f | %7.1f %7.1f | %8.1f %8.1f %6.2f\n", kind.name, n,
                  guard * 1e6, floor * 1e6, guard / floor, one.pass * 1e3, one.floor * 1e3,
                  t.pass * 1e6 / n, t.floor * 1e6 / n, t.pass / t.floor);
      if (t.alerts + one.alerts != 0) {
        std::printf("  warning: %d alerts over settled entries\n", t.alerts + one.alerts);
      }
      if (t.floor_found != static_cast<size_t>(n)) {
        std::printf("  warning: the floor found %zu of %d entries in the list\n", t.floor_found, n);
      }
      std::fflush(stdout);
    }
  }

  // The whole pass as every logon after the first runs it on a new user's machine.
  if (whole_pass) {
  kelvo::WriteFirstRunDefaults();
  kelvo::DeleteApprovalList();
  {
    CountingPresenter presenter;
    kelvo::GuardState state;
    kelvo::GuardContext context{state, presenter};
    kelvo::RunGuardPass(context);
    std::printf("\nwhole pass, first-run settings: the first pass asked %d times (approved)\n",
                presenter.alerts);
  }
  const Timing whole = BestOf(rounds, [](kelvo::GuardContext& c) { kelvo::RunGuardPass(c); },
                              FloorWholePass);
  std::printf("whole pass: %.1f ms; floor over every location it visits: %.1f ms; ratio %.2f\n",
              whole.pass * 1e3, whole.floor * 1e3, whole.pass / whole.floor);
  if (whole.alerts != 0) std::printf("  warning: %d alerts in passes with nothing to ask\n", whole.alerts);
  }

  ::RemoveDirectoryW(kStartup);
  ::RemoveDirectoryW(kPrograms);
  ::RemoveDirectoryW(kRoot);
  if (whole_pass) return 0;  // the prefix stays as the first run left it
  if (old_hosts) WriteBytes(hosts_path, *old_hosts);
  for (size_t i = 0; i < old_flags.size(); ++i) {
    if (old_flags[i] == L"\x1") {
      registry.KillValue(kelvo::kSettingsKey, kelvo::kProtectionFlags[i]);
    } else {
      kelvo::WriteSetting(kelvo::kProtectionFlags[i], old_flags[i]);
    }
  }
  if (old_first_time == L"\x1") {
    registry.KillValue(kelvo::kSettingsKey, kelvo::kFirstTime);
  } else {
    kelvo::WriteSetting(kelvo::kFirstTime, old_first_time);
  }
  if (!had_settings) registry.KillKey(kelvo::kSettingsKey);
  if (old_list) {
    kelvo::RewriteApprovalList(*old_list);
  } else {
    kelvo::DeleteApprovalList();
  }
  return 0;
}
