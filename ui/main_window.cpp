#include "ui/main_window.h"

#include <commctrl.h>

#include "app/guard_pass.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/registry_access.h"
#include "platform/text.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"
#include "ui/checkpoint.h"

namespace kelvo {
namespace {

constexpr wchar_t kMainClass[] = L"TorvaneProMain";

constexpr wchar_t kProtectingCaption[] = L"Disable Torvane Pro";
constexpr wchar_t kDisabledCaption[] = L"Enable Torvane Pro";
constexpr wchar_t kProtectingText[] = L"Torvane Pro is protecting your system from harmful files.";
constexpr wchar_t kDisabledText[] = L"Torvane Pro has been disabled.  Your system is not protected.";

enum ControlId : int {
  kScanNow = 100,
  kSettingsPanelHeader,
  kStartupLink,
  kOptionsLink,
  kApplyStartup,
  kEnable,
  kAddRemove,
  kServicesManager,
  kEditHosts,
  kCreateCheckpoint,
  kListView,
};

// Layout in device-independent pixels (96 per inch).
constexpr int kClientWidth = 660;
constexpr int kClientHeight = 470;
constexpr int kBannerHeight = 64;
constexpr int kColumnWidth = 190;
constexpr int kPageLeft = 206;
constexpr int kPageWidth = 438;

const COLORREF kBannerTop = RGB(24, 52, 112);
const COLORREF kBannerBottom = RGB(52, 104, 184);
const COLORREF kColumnColour = RGB(238, 242, 250);

int TwipsToPixels(int twips) { return ::MulDiv(twips, 96, 1440); }

}  // namespace

std::wstring frmMain::Title() {
  std::wstring address = ReadSetting(kWebAddress);
  if (address.empty()) address = kDefaultWebAddress;
  return L"Torvane Pro - " + address;
}

frmMain::frmMain(GuardState& state, AlertPresenter& presenter)
    : state_(state), presenter_(presenter) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{sizeof(window_class)};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  window_class.hIcon = ::LoadIconW(nullptr, IDI_SHIELD);
  window_class.lpszClassName = kMainClass;
  ::RegisterClassExW(&window_class);

  const HDC screen = ::GetDC(nullptr);
  dpi_ = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame{0, 0, ::MulDiv(kClientWidth, dpi_, 96), ::MulDiv(kClientHeight, dpi_, 96)};
  ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  window_ = ::CreateWindowExW(0, kMainClass, Title().c_str(), style,
                              (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                              nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  CreateControls();
  ApplyFonts();
  Layout();
}

frmMain::~frmMain() {
  if (window_ != nullptr) ::DestroyWindow(window_);
  for (HFONT font : fonts_) ::DeleteObject(font);
}

void frmMain::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return ::CreateWindowExW(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD link = WS_TABSTOP | BS_PUSHBUTTON | BS_LEFT | BS_FLAT;
  c_.ScanNow = make(L"BUTTON", L"Instant Scan", WS_VISIBLE | button, kScanNow);
  c_.lblOther = make(L"BUTTON", L"   Startup Settings && Tools", WS_VISIBLE | link,
                     kSettingsPanelHeader);
  c_.lblStartup = make(L"BUTTON", L" Startup List", link, kStartupLink);
  c_.lblOptions = make(L"BUTTON", L" Options", link, kOptionsLink);
  c_.lblTitle = make(L"STATIC", L"Startup List", WS_VISIBLE | SS_LEFT, 0);
  c_.ListView1 = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0, 0, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListView)), instance, nullptr);
  c_.lblText0 = make(L"STATIC", L"", SS_LEFT, 0);
  c_.lblText1 = make(L"STATIC", L"", SS_LEFT, 0);
  c_.ApplyStartup = make(L"BUTTON", L"Apply Changes", button, kApplyStartup);
  c_.Enable = make(L"BUTTON", kProtectingCaption, button, kEnable);
  c_.AddRemove = make(L"BUTTON", L"Add / Remove Programs", button, kAddRemove);
  c_.ServicesManager = make(L"BUTTON", L"Launch Services Manager", button, kServicesManager);
  c_.EditHosts = make(L"BUTTON", L"Edit Hosts File", button, kEditHosts);
  c_.CreateCheckpoint = make(L"BUTTON", L"Create System Checkpoint", button, kCreateCheckpoint);
  const wchar_t* descriptions[5] = {
      L"Manage service applications for local and remote computers.",
      kProtectingText,
      L"Easily add, change, or remove programs from this computer.",
      L"Add or remove blocked addresses in your Windows Hosts file.",
      L"Create a system restore checkpoint.",
  };
  for (int i = 0; i < 5; ++i) c_.lblTextFrame[i] = make(L"STATIC", descriptions[i], SS_LEFT, 0);

  ListView_SetExtendedListViewStyle(c_.ListView1, LVS_EX_FULLROWSELECT);
  const wchar_t* columns[3] = {L"Program or Item Entry", L"Status", L"Type"};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(columns[i]);
    column.cx = 100;
    ListView_InsertColumn(c_.ListView1, i, &column);
  }
}

void frmMain::ApplyFonts() {
  for (HFONT font : fonts_) ::DeleteObject(font);
  fonts_.clear();
  const auto font = [&](int points_tenths, int weight, const wchar_t* face) {
    const HFONT f = ::CreateFontW(-::MulDiv(points_tenths, dpi_, 720), 0, 0, 0, weight, FALSE,
                                  FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face);
    fonts_.push_back(f);
    return f;
  };
  normal_font_ = font(85, FW_NORMAL, L"Tahoma");
  bold_font_ = font(85, FW_BOLD, L"Tahoma");
  title_font_ = font(140, FW_BOLD, L"Tahoma");
  banner_font_ = font(200, FW_BOLD, L"Tahoma");
  for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(normal_font_), FALSE);
  }
  for (HWND bold : {c_.ScanNow, c_.lblOther, c_.lblStartup, c_.lblOptions, c_.Enable,
                    c_.lblTextFrame[1]}) {
    ::SendMessageW(bold, WM_SETFONT, reinterpret_cast<WPARAM>(bold_font_), FALSE);
  }
  ::SendMessageW(c_.lblTitle, WM_SETFONT, reinterpret_cast<WPARAM>(title_font_), FALSE);
}

void frmMain::Layout() {
  const auto place = [&](HWND control, int x, int y, int w, int h) {
    ::MoveWindow(control, ::MulDiv(x, dpi_, 96), ::MulDiv(y, dpi_, 96), ::MulDiv(w, dpi_, 96),
                 ::MulDiv(h, dpi_, 96), FALSE);
  };
  place(c_.ScanNow, kClientWidth - 140, 16, 124, 32);
  // Left column: the settings-and-tools panel; the help panel will sit below it.
  place(c_.lblOther, 8, kBannerHeight + 12, kColumnWidth - 16, 24);
  place(c_.lblStartup, 16, kBannerHeight + 42, kColumnWidth - 32, 24);
  place(c_.lblOptions, 16, kBannerHeight + 68, kColumnWidth - 32, 24);
  // Page area: the title, one page at a time, the status lines and the apply button.
  place(c_.lblTitle, kPageLeft, kBannerHeight + 10, kPageWidth, 28);
  place(c_.ListView1, kPageLeft, kBannerHeight + 44, kPageWidth, 290);
  place(c_.lblText0, kPageLeft, kBannerHeight + 342, 300, 18);
  place(c_.lblText1, kPageLeft, kBannerHeight + 362, 300, 18);
  place(c_.ApplyStartup, kPageLeft + kPageWidth - 124, kBannerHeight + 344, 124, 30);
  HWND tools[5] = {c_.Enable, c_.AddRemove, c_.ServicesManager, c_.EditHosts,
                   c_.CreateCheckpoint};
  HWND descriptions[5] = {c_.lblTextFrame[1], c_.lblTextFrame[2], c_.lblTextFrame[0],
                          c_.lblTextFrame[3], c_.lblTextFrame[4]};
  for (int row = 0; row < 5; ++row) {
    const int top = kBannerHeight + 50 + row * 56;
    place(tools[row], kPageLeft, top, 190, 32);
    place(descriptions[row], kPageLeft + 204, top, kPageWidth - 204, 40);
  }
  ListView_SetColumnWidth(c_.ListView1, 0, ::MulDiv(TwipsToPixels(3600), dpi_, 96));
  ListView_SetColumnWidth(c_.ListView1, 1, ::MulDiv(TwipsToPixels(950), dpi_, 96));
  ListView_SetColumnWidth(c_.ListView1, 2, ::MulDiv(TwipsToPixels(950), dpi_, 96));
  ::InvalidateRect(window_, nullptr, TRUE);
}

void frmMain::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  RECT client;
  ::GetClientRect(window_, &client);
  const int banner = ::MulDiv(kBannerHeight, dpi_, 96);
  // The banner: a vertical gradient with the product name.
  TRIVERTEX vertices[2] = {
      {0, 0, static_cast<COLOR16>(GetRValue(kBannerTop) << 8),
       static_cast<COLOR16>(GetGValue(kBannerTop) << 8),
       static_cast<COLOR16>(GetBValue(kBannerTop) << 8), 0},
      {client.right, banner, static_cast<COLOR16>(GetRValue(kBannerBottom) << 8),
       static_cast<COLOR16>(GetGValue(kBannerBottom) << 8),
       static_cast<COLOR16>(GetBValue(kBannerBottom) << 8), 0}};
  GRADIENT_RECT gradient{0, 1};
  ::GdiGradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  const HGDIOBJ old_font = ::SelectObject(dc, banner_font_);
  RECT name{::MulDiv(18, dpi_, 96), 0, client.right, banner};
  ::DrawTextW(dc, L"Torvane Pro", -1, &name, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::SelectObject(dc, old_font);
  // The navigation column.
  RECT column{0, banner, ::MulDiv(kColumnWidth, dpi_, 96), client.bottom};
  const HBRUSH column_brush = ::CreateSolidBrush(kColumnColour);
  ::FillRect(dc, &column, column_brush);
  ::DeleteObject(column_brush);
  ::EndPaint(window_, &paint);
}

LRESULT CALLBACK frmMain::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<frmMain*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<frmMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT frmMain::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CTLCOLORSTATIC:
      ::SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) OnCommand(LOWORD(wparam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // Any click in the list may change a decision: the apply button becomes available.
      if (header->idFrom == kListView && (header->code == NM_CLICK || header->code == NM_RCLICK)) {
        ::EnableWindow(c_.ApplyStartup, TRUE);
      }
      return 0;
    }
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor with another scale
      dpi_ = HIWORD(wparam);
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyFonts();
      Layout();
      return 0;
    }
    case WM_CLOSE:
      ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wparam, lparam);
  }
}

void frmMain::OnCommand(int id) {
  switch (id) {
    case kScanNow: ScanNow_Click(); break;
    case kSettingsPanelHeader:
      if (settings_panel_open_) {
        settings_panel_open_ = false;
        for (HWND link : {c_.lblStartup, c_.lblOptions}) ::ShowWindow(link, SW_HIDE);
      } else {
        OpenSettingsPanel();
      }
      break;
    case kStartupLink: ShowPage(Page::StartupList); break;
    case kOptionsLink: ShowPage(Page::Tools); break;
    case kEnable: Enable_Click(); break;
    case kAddRemove: AddRemove_Click(); break;
    case kServicesManager: ServicesManager_Click(); break;
    case kEditHosts: EditHosts_Click(); break;
    case kCreateCheckpoint: CreateCheckpoint_Click(); break;
    default: break;
  }
}

void frmMain::Show() {
  if (window_ == nullptr) return;
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
}

int frmMain::RunInteractive(bool first_run) {
  if (window_ == nullptr) return 1;
  ShowProtectionStatus();
  std::wstring services_console = GetSystemDir() + L"\\services.msc";
  hide_services_ = !FileExistsEx(services_console);
  std::wstring windows_hosts = GetWindowsDir() + L"\\hosts";
  std::wstring system_hosts = GetSystemDir() + L"\\drivers\\etc\\hosts";
  hide_hosts_ = !FileExistsEx(windows_hosts) && !FileExistsEx(system_hosts);
  settings_panel_open_ = false;
  help_panel_open_ = false;
  ::EnableWindow(c_.ApplyStartup, FALSE);
  ShowPage(Page::StartupList);
  Show();
  OpenSettingsPanel();

  if (first_run) {
    ShowMessageBox(L"First Time Using Torvane Pro",
                   L"This is your first time using Torvane Pro.  Your computer will now be "
                   L"checked for unwanted startup programs and settings. Press OK to continue.",
                   BoxKind::Information);
    ScanNow_Click();
  }

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window_ != nullptr && ::IsDialogMessageW(window_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

void frmMain::ShowProtectionStatus() {
  const clsRegistryAccess registry;
  const bool protecting =
      Contains(registry.ReadString(kUserWinlogonKey, kShellValue), L"Kelvo.exe") ||
      Contains(registry.ReadString(kMachineWinlogonKey, kShellValue), L"Kelvo.exe");
  SetProtectionStatus(protecting);
}

void frmMain::SetProtectionStatus(bool protecting) {
  ::SetWindowTextW(c_.Enable, protecting ? kProtectingCaption : kDisabledCaption);
  ::SetWindowTextW(c_.lblTextFrame[1], protecting ? kProtectingText : kDisabledText);
}

void frmMain::OpenSettingsPanel() {
  settings_panel_open_ = true;
  for (HWND link : {c_.lblStartup, c_.lblOptions}) ::ShowWindow(link, SW_SHOW);
}

void frmMain::ShowPage(Page page) {
  page_ = page;
  const bool list = page == Page::StartupList;
  for (HWND control : {c_.ListView1, c_.lblText0, c_.lblText1, c_.ApplyStartup}) {
    ::ShowWindow(control, list ? SW_SHOW : SW_HIDE);
  }
  const bool tools = page == Page::Tools;
  for (HWND control : {c_.Enable, c_.AddRemove, c_.CreateCheckpoint, c_.lblTextFrame[1],
                       c_.lblTextFrame[2], c_.lblTextFrame[4]}) {
    ::ShowWindow(control, tools ? SW_SHOW : SW_HIDE);
  }
  for (HWND control : {c_.ServicesManager, c_.lblTextFrame[0]}) {
    ::ShowWindow(control, tools && !hide_services_ ? SW_SHOW : SW_HIDE);
  }
  for (HWND control : {c_.EditHosts, c_.lblTextFrame[3]}) {
    ::ShowWindow(control, tools && !hide_hosts_ ? SW_SHOW : SW_HIDE);
  }
  if (list) {
    ::SetWindowTextW(c_.lblTitle, L"Startup List");
    ::SetWindowTextW(c_.ApplyStartup, L"Apply Changes");
    RefreshList();
  } else {
    ::SetWindowTextW(c_.lblTitle, L"Options");
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

void frmMain::RefreshList() {
  ListView_DeleteAllItems(c_.ListView1);
  const auto add_row = [&](const std::wstring& name, const wchar_t* status, const wchar_t* type,
                           bool approved) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(c_.ListView1);
    item.pszText = const_cast<wchar_t*>(name.c_str());
    const int row = ListView_InsertItem(c_.ListView1, &item);
    if (status == nullptr) return;
    ListView_SetItemText(c_.ListView1, row, 1, const_cast<wchar_t*>(status));
    ListView_SetItemText(c_.ListView1, row, 2, const_cast<wchar_t*>(type));
    ListView_SetCheckState(c_.ListView1, row, approved);
  };
  const int64_t length = FileLength(ApprovalListPath());
  if (length <= 2) {
    add_row(L"No programs detected, please restart Windows.", nullptr, nullptr, false);
    return;
  }
  ListView_SetExtendedListViewStyleEx(c_.ListView1, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  for (const std::wstring& line : *ReadApprovalLines()) {
    const ClassifiedLine entry = ClassifyApprovalLine(line);
    if (entry.form == EntryForm::None) continue;
    const wchar_t* type = entry.form == EntryForm::Host      ? L"Host"
                          : entry.form == EntryForm::Service ? L"Service"
                                                             : L"Program";
    std::wstring name = entry.form == EntryForm::Program
                            ? FileNameOf(entry.blocked ? line.substr(1) : line)
                            : entry.text;
    add_row(name, entry.blocked ? L"Blocked" : L"Approved", type, !entry.blocked);
  }
  const std::wstring count = std::to_wstring(ListView_GetItemCount(c_.ListView1)) +
                             L" startup items have been detected.";
  ::SetWindowTextW(c_.lblText0, count.c_str());
  const std::wstring approved =
      std::to_wstring(KnownGoodCount()) + L" programs and services automatically approved.";
  ::SetWindowTextW(c_.lblText1, approved.c_str());
}

void frmMain::ScanNow_Click() {
  ::EnableWindow(c_.ScanNow, FALSE);
  ::EnableWindow(c_.ApplyStartup, FALSE);
  GuardContext context{state_, presenter_};
  RunGuardPass(context);
  if (!settings_panel_open_) OpenSettingsPanel();
  ShowPage(Page::StartupList);
  ShowMessageBox(L"Torvane Pro", L"Instant Scan Complete!", BoxKind::Information);
  ::EnableWindow(c_.ScanNow, TRUE);
  ::EnableWindow(c_.ApplyStartup, TRUE);
}

void frmMain::Enable_Click() {
  wchar_t caption[64] = {};
  ::GetWindowTextW(c_.Enable, caption, 64);
  clsRegistryAccess registry;
  if (std::wstring_view(caption) != kDisabledCaption) {
    registry.WriteString(kUserWinlogonKey, kShellValue, kExplorerShell);
    RemoveSetupRunValue();
    SetProtectionStatus(false);
  } else {
    RegisterAsShell();
    RegisterSetupRunValue();
    SetProtectionStatus(true);
  }
}

void frmMain::AddRemove_Click() {
  StartCommandLine(L"rundll32.exe shell32.dll,Control_RunDLL appwiz.cpl",
                   WindowStyle::MinimizedWithFocus);
}

void frmMain::ServicesManager_Click() {
  std::wstring console = GetSystemDir() + L"\\services.msc";
  if (FileExistsEx(console)) StartCommandLine(L"mmc.exe " + console, WindowStyle::MaximizedWithFocus);
}

void frmMain::EditHosts_Click() {
  std::wstring system_hosts = GetSystemDir() + L"\\drivers\\etc\\hosts";
  std::wstring windows_hosts = GetWindowsDir() + L"\\hosts";
  if (FileExistsEx(system_hosts)) {
    StartCommandLine(L"notepad.exe " + system_hosts, WindowStyle::MaximizedWithFocus);
  } else if (FileExistsEx(windows_hosts)) {
    StartCommandLine(L"notepad.exe " + windows_hosts, WindowStyle::MaximizedWithFocus);
  }
}

void frmMain::CreateCheckpoint_Click() {
  const bool created = CreateSystemCheckpoint(state_, *this);
  ShowMessageBox(L"Torvane Pro",
                 created ? L"System checkpoint created."
                         : L"A system checkpoint could not be created: System Restore may not be "
                           L"enabled or your hard drive could be low on space.",
                 BoxKind::Information);
}

}  // namespace kelvo
