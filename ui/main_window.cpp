/*
 * Builds and runs the main window: a gradient banner with the product name and Instant Scan, a
 * navigation column of two collapsible panels of owner-drawn link buttons, and a page area where
 * the startup list, the Tools page and the Settings page share one rectangle and are shown one at
 * a time, above the status lines and a shared apply button. The constructor creates the window,
 * then the controls, then the fonts, then runs Layout, which measures text with those fonts and so
 * must come last. Panel heights are kept in twips in panel_twips_ and animated through
 * SetPanelHeight, with toggles serialized by panel_moving_ and pending_toggles_. Clicks reach
 * OnCommand and OnNotify, which hand them to the pages, start a guard pass through
 * run_guard_pass_, or rewrite the approval list. RunInteractive runs the message loop until
 * WM_DESTROY posts the quit message.
 */
#include "ui/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/system_restore.h"
#include "platform/text.h"
#include "scanners/folder_scanner.h"
#include "settings/settings_store.h"
#include "trust/approval_list.h"
#include "ui/about_box.h"
#include "ui/progress_window.h"
#include "ui/help.h"
#include "ui/settings_page.h"
#include "ui/shell_dialogs.h"
#include "ui/startup_list_page.h"
#include "ui/startup_rows.h"
#include "ui/tools_page.h"
#include "ui/widgets/container.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/panel_animation.h"
#include "ui/widgets/texts.h"
#include "ui/widgets/window_class.h"
#include "ui/window_texts.h"

namespace kelvo {
namespace {

using widgets::AsFont;
using widgets::FormatResourceText;
using widgets::ResourceText;
using widgets::Scale;
using widgets::TwipsToPixels;

// Registered in the constructor with white as the background brush; the window is created from
// this class.
constexpr wchar_t kMainClass[] = L"frmMain";

// The ids from kScanNow to kListView run on from 100, so kListView is 113. The pages get base ids
// of their own (200 and 300) so they can number their children. The two menu ids are only compared
// with TrackPopupMenu's return value and never arrive as WM_COMMAND.
enum ControlId : int {
  kScanNow = 100,
  kSettingsPanel,
  kSettingsHeader,
  kStartupLink,
  kOptionsLink,
  kSettingsLink,
  kHelpPanel,
  kHelpHeader,
  kHelpLink,
  kAboutLink,
  kToolsFrame,
  kSettingsFrame,
  kApplyStartup,
  kListView,
  kToolButtons = 200,     // the five buttons of the Tools page
  kSettingsOptions = 300,  // chkOptions(0..9), txtShell, "Select Shell"
  kMenuFlip = 400,
  kMenuProperties,
};

// The panels: a closed panel shows its header line, 255 twips high; opening adds 1940 twips to
// the settings-and-tools panel and 2160 to the help panel. The help panel's top stays 20 twips
// below the other's bottom edge.
constexpr int kHeaderTwips = 255;
// Indexed by static_cast<int>(Panel); index 0 is the settings-and-tools panel and 1 the help
// panel, the same order as panel_open_ and panel_twips_. Each value is also the number of twips
// the animation passes through.
constexpr int kPanelSteps[2] = {1940, 2160};
constexpr int kPanelGapTwips = 20;

// Layout in device-independent pixels (96 per inch); texts are measured on top of these.
constexpr int kBannerHeight = 64;
// Minimum widths; Layout widens them when a caption or a page needs more room.
constexpr int kMinPanelWidth = 174;
constexpr int kMinPageWidth = 438;
constexpr int kListHeight = 290;

// The top and bottom colours of the banner's vertical gradient in Paint.
const COLORREF kBannerTop = RGB(24, 52, 112);
const COLORREF kBannerBottom = RGB(52, 104, 184);
const COLORREF kColumnColour = RGB(238, 242, 250);
// The header background of an open panel; a closed header uses the system button face colour (see
// OnDrawItem).
const COLORREF kOpenHeader = RGB(0xE0, 0xE0, 0xE0);
const COLORREF kLinkText = RGB(16, 40, 96);
const COLORREF kLinkHover = RGB(0, 96, 208);

}  // namespace

// An empty kWebAddress setting falls back to kDefaultWebAddress, so the title always has an
// address to insert into IDS_MAIN_TITLE.
std::wstring MainWindow::Title() {
  std::wstring address = ReadSetting(kWebAddress);
  if (address.empty()) address = kDefaultWebAddress;
  return FormatResourceText(IDS_MAIN_TITLE, {address});
}

// If CreateWindowExW fails, window_ stays null and no controls are made; Show then does nothing
// and RunInteractive returns 1.
MainWindow::MainWindow(GuardState& state, AlertPresenter& presenter, GuardPassRunner run_guard_pass)
    : state_(state), presenter_(presenter), run_guard_pass_(std::move(run_guard_pass)) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  widgets::EnsureWindowClass(kMainClass, widgets::WindowBase::Procedure,
                             static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)),
                             widgets::ProductIcon());

  // The first DPI is the system's, used only for the provisional 660×470 size; Layout replaces
  // that size once the controls are measured.
  dpi_ = widgets::WindowDpi(nullptr);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kMainClass, Title().c_str(), style, 0, 0,
                              Scale(660, dpi_), Scale(470, dpi_), nullptr, nullptr, instance,
                              CreationParameter());
  if (window_ == nullptr) return;
  // Read again from the real window, because the monitor it opened on may have another DPI than
  // the system.
  dpi_ = widgets::WindowDpi(window_);
  CreateControls();
  MakeFonts();
  Layout();
  // Centred on the screen once its size is known.
  RECT frame;
  ::GetWindowRect(window_, &frame);
  // Taken from the window rectangle after Layout has resized it, so the centring uses the final
  // outer size.
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  ::SetWindowPos(window_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// window_ is cleared in WM_DESTROY, so a window the user already closed is not destroyed a second
// time.
MainWindow::~MainWindow() {
  if (window_ != nullptr) ::DestroyWindow(window_);
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Every control starts at zero size; Layout gives it its place. The title passes -1 because it
  // sends no commands.
  const auto make = [&](HWND parent, const wchar_t* cls, UINT text, DWORD style, int id) {
    return ::CreateWindowExW(0, cls, ResourceText(text).c_str(), WS_CHILD | style, 0, 0, 0, 0,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                             nullptr);
  };
  // Links other than the two headers are created without WS_VISIBLE; MovePanel shows them only
  // while their panel is open, which keeps them out of the Tab order.
  const auto link = [](HWND panel, int id, UINT text, DWORD style) {
    return widgets::CreateLinkButton(panel, id, ResourceText(text).c_str(), style);
  };
  // Creation order is the Tab order: Instant Scan, the panels, the page, the apply button.
  c_.ScanNow = make(window_, L"BUTTON", IDS_INSTANT_SCAN, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                    kScanNow);
  c_.settings_panel = widgets::CreateContainer(window_, kSettingsPanel, kColumnColour, true);
  c_.settings_header = link(c_.settings_panel, kSettingsHeader, IDS_SETTINGS_PANEL, WS_VISIBLE);
  c_.startup_link = link(c_.settings_panel, kStartupLink, IDS_STARTUP_LIST_LINK, 0);
  c_.options_link = link(c_.settings_panel, kOptionsLink, IDS_OPTIONS_LINK, 0);
  c_.settings_link = link(c_.settings_panel, kSettingsLink, IDS_SETTINGS_LINK, 0);
  c_.help_panel = widgets::CreateContainer(window_, kHelpPanel, kColumnColour, true);
  c_.help_header = link(c_.help_panel, kHelpHeader, IDS_HELP_PANEL, WS_VISIBLE);
  c_.help_link = link(c_.help_panel, kHelpLink, IDS_HELP_LINK, 0);
  c_.about_link = link(c_.help_panel, kAboutLink, IDS_ABOUT_LINK, 0);
  // Stock system icons, shared by the system and never destroyed. Their indexes must match the
  // cases in OnDrawItem: 0 startup list, 1 options, 2 settings, 3 help, 4 about.
  link_icons_[0] = ::LoadIconW(nullptr, IDI_APPLICATION);
  link_icons_[1] = ::LoadIconW(nullptr, IDI_SHIELD);
  link_icons_[2] = ::LoadIconW(nullptr, IDI_WINLOGO);
  link_icons_[3] = ::LoadIconW(nullptr, IDI_QUESTION);
  link_icons_[4] = ::LoadIconW(nullptr, IDI_INFORMATION);

  c_.page_title = make(window_, L"STATIC", IDS_STARTUP_LIST_TITLE,
                       WS_VISIBLE | SS_LEFT | SS_NOPREFIX, -1);
  // The list is a direct child of the main window; the Tools and Settings pages live inside their
  // own containers, which Layout sizes to the same rectangle as the list.
  list_page_ = std::make_unique<StartupListPage>(window_, kListView);
  c_.tools_frame = widgets::CreateContainer(window_, kToolsFrame, RGB(255, 255, 255), false);
  tools_page_ = std::make_unique<ToolsPage>(c_.tools_frame, kToolButtons);
  c_.settings_frame = widgets::CreateContainer(window_, kSettingsFrame, RGB(255, 255, 255), false);
  settings_page_ = std::make_unique<SettingsPage>(c_.settings_frame, kSettingsOptions);
  // Created hidden; ShowPage shows it for the startup list and Settings pages and hides it on
  // Tools.
  c_.ApplyStartup = make(window_, L"BUTTON", IDS_APPLY_CHANGES, WS_TABSTOP | BS_PUSHBUTTON,
                         kApplyStartup);
}

// Called again on WM_DPICHANGED; each assignment replaces the previous font object. The link
// buttons get no WM_SETFONT because OnDrawItem draws them with bold_font_.
void MainWindow::MakeFonts() {
  normal_font_ = UniqueGdiObject(widgets::MakeFont(L"Tahoma", 850, false, dpi_));
  bold_font_ = UniqueGdiObject(widgets::MakeFont(L"Tahoma", 850, true, dpi_));
  title_font_ = UniqueGdiObject(widgets::MakeFont(L"Tahoma", 1400, true, dpi_));
  banner_font_ = UniqueGdiObject(widgets::MakeFont(L"Tahoma", 2000, true, dpi_));
  const auto set = [](HWND control, const UniqueGdiObject& font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  };
  // Only these controls, Instant Scan and the title are given fonts here.
  for (HWND control : {list_page_->List(), list_page_->CountLine(), list_page_->KnownGoodLine(),
                       c_.ApplyStartup}) {
    set(control, normal_font_);
  }
  set(c_.ScanNow, bold_font_);
  set(c_.page_title, title_font_);
}

// Sizes the navigation column and returns its full width with an 8-DIP margin on each side; at 96
// DPI, with every caption narrower than the minimum, that is 8 + 174 + 8 = 190.
int MainWindow::LayoutNavigation() {
  const int d = dpi_;
  const HFONT bold = AsFont(bold_font_);
  const int banner = Scale(kBannerHeight, d);
  // The column is as wide as its widest caption needs.
  int panel_width = Scale(kMinPanelWidth, d);
  // Headers are measured without a picture; links are measured with one, plus 12 DIPs for the
  // 8-DIP indent and 4-DIP right margin used when they are placed.
  for (HWND header : {c_.settings_header, c_.help_header}) {
    panel_width = std::max<int>(panel_width, widgets::LinkButtonWidth(header, bold, false));
  }
  for (HWND link :
       {c_.startup_link, c_.options_link, c_.settings_link, c_.help_link, c_.about_link}) {
    panel_width =
        std::max<int>(panel_width, widgets::LinkButtonWidth(link, bold, true) + Scale(12, d));
  }
  const int panel_left = Scale(8, d);
  const int header_height = TwipsToPixels(kHeaderTwips, d);
  // At least 24 DIPs, or the height of "Ag" (a letter rising above and one falling below the line)
  // plus 8 if that is more.
  const int link_height =
      std::max<int>(Scale(24, d), widgets::MeasureText(bold, L"Ag").cy + Scale(8, d));
  const auto place_links = [&](std::initializer_list<HWND> links, HWND header) {
    ::MoveWindow(header, 0, 0, panel_width, header_height, FALSE);
    // Links begin 6 DIPs below the header and stand 2 DIPs apart.
    int y = header_height + Scale(6, d);
    for (HWND link : links) {
      ::MoveWindow(link, Scale(8, d), y, panel_width - Scale(12, d), link_height, FALSE);
      y += link_height + Scale(2, d);
    }
  };
  place_links({c_.startup_link, c_.options_link, c_.settings_link}, c_.settings_header);
  place_links({c_.help_link, c_.about_link}, c_.help_header);
  ::MoveWindow(c_.settings_panel, panel_left, banner + Scale(12, d), panel_width, 0, FALSE);
  ::MoveWindow(c_.help_panel, panel_left, banner + Scale(12, d), panel_width, 0, FALSE);
  // Settings-and-tools must come first: each SetPanelHeight call places the help panel below
  // panel_twips_[0], which the first pass sets.
  for (Panel panel : {Panel::SettingsAndTools, Panel::Help}) {
    const int i = static_cast<int>(panel);
    SetPanelHeight(panel, kHeaderTwips + (panel_open_[i] ? kPanelSteps[i] : 0));
  }
  return panel_left + panel_width + Scale(8, d);
}

// Must run after MakeFonts, because every width and height here is measured with the current
// fonts.
void MainWindow::Layout() {
  const int d = dpi_;
  const HFONT normal = AsFont(normal_font_);
  const HFONT bold = AsFont(bold_font_);
  const int banner = Scale(kBannerHeight, d);
  const int margin = Scale(16, d);
  const int column_width = LayoutNavigation();

  // The page area: as wide as the widest page needs.
  const int page_left = column_width + margin;
  // The apply button fits both of its captions.
  SIZE apply_text{};
  // ShowPage swaps the two captions without laying out again, so the button is made wide and tall
  // enough for the larger of them.
  for (const UINT caption : {IDS_APPLY_CHANGES, IDS_APPLY_SETTINGS}) {
    const SIZE size = widgets::MeasureText(normal, ResourceText(caption));
    apply_text = SIZE{std::max(apply_text.cx, size.cx), std::max(apply_text.cy, size.cy)};
  }
  // For example, a 90-DIP caption gives max(124, 90 + 32) = 124.
  const int apply_width = std::max<int>(Scale(124, d), apply_text.cx + Scale(32, d));
  const int apply_height = std::max<int>(Scale(30, d), apply_text.cy + Scale(14, d));
  int page_width = Scale(kMinPageWidth, d);
  page_width = std::max<int>(page_width, tools_page_->NeededWidth(normal, bold, d));
  page_width = std::max<int>(page_width, settings_page_->NeededWidth(normal, bold, d));
  // "0000" reserves room for a four-digit count in the status line.
  const SIZE count_line =
      widgets::MeasureText(normal, FormatResourceText(IDS_ITEMS_DETECTED, {L"0000"}));
  const SIZE known_good_line = widgets::MeasureControlText(list_page_->KnownGoodLine());
  const int status_width = std::max<int>(count_line.cx, known_good_line.cx) + Scale(4, d);
  // The status row puts the two status lines and the apply button side by side with 12 DIPs
  // between them; a 300-DIP status width and a 124-DIP button need 436, so the 438 minimum still
  // wins.
  page_width = std::max<int>(page_width, status_width + Scale(12, d) + apply_width);

  const SIZE title =
      widgets::MeasureText(AsFont(title_font_), ResourceText(IDS_STARTUP_LIST_TITLE));
  ::MoveWindow(c_.page_title, page_left, banner + Scale(10, d), page_width, title.cy + Scale(2, d),
               FALSE);
  // The page starts 8 DIPs below the title, leaving room for the separator that Paint draws 2 DIPs
  // under it.
  const int page_top = banner + Scale(10, d) + title.cy + Scale(8, d);
  const SIZE tools = tools_page_->Layout(page_width, normal, bold, d);
  const SIZE settings = settings_page_->Layout(page_width, normal, bold, d);
  // One height fits the list and both laid-out pages, because all three are placed on the same
  // rectangle.
  const int page_height = std::max<int>({Scale(kListHeight, d), static_cast<int>(tools.cy),
                                    static_cast<int>(settings.cy)});
  ::MoveWindow(list_page_->List(), page_left, page_top, page_width, page_height, FALSE);
  // The columns are fitted 4 DIPs narrower than the list itself.
  list_page_->FitColumns(page_width - Scale(4, d));
  ::MoveWindow(c_.tools_frame, page_left, page_top, page_width, page_height, FALSE);
  ::MoveWindow(c_.settings_frame, page_left, page_top, page_width, page_height, FALSE);

  const int status_top = page_top + page_height + Scale(8, d);
  ::MoveWindow(list_page_->CountLine(), page_left, status_top, status_width, count_line.cy, FALSE);
  ::MoveWindow(list_page_->KnownGoodLine(), page_left, status_top + count_line.cy + Scale(4, d),
               status_width, known_good_line.cy, FALSE);
  ::MoveWindow(c_.ApplyStartup, page_left + page_width - apply_width, status_top, apply_width,
               apply_height, FALSE);
  // Instant Scan sits in the banner, 16 DIPs from the top and one margin in from the right edge of
  // the client area.
  const SIZE scan = widgets::MeasureControlText(c_.ScanNow);
  const int scan_width = std::max<int>(Scale(124, d), scan.cx + Scale(32, d));
  const int client_width = page_left + page_width + margin;
  ::MoveWindow(c_.ScanNow, client_width - scan_width - margin, Scale(16, d), scan_width,
               std::max<int>(Scale(32, d), scan.cy + Scale(14, d)), FALSE);

  // Room for both panels open below each other, and for the status lines.
  const int panels_bottom = banner + Scale(12, d) +
                            TwipsToPixels(2 * kHeaderTwips + kPanelSteps[0] + kPanelSteps[1] +
                                              kPanelGapTwips, d);
  // The status area is as tall as the apply button or the two status lines with their 4-DIP gap,
  // whichever is taller.
  const int status_bottom =
      status_top + std::max<int>(apply_height, count_line.cy * 2 + Scale(4, d));
  // The panel reserve is 2 × 255 + 1940 + 2160 + 20 = 4630 twips below the banner offset;
  // whichever bottom is lower sets the client height.
  const int client_height = std::max<int>(status_bottom, panels_bottom) + margin;
  // AdjustWindowRectEx turns the client size into an outer size for the window's current styles,
  // without a menu bar.
  RECT frame{0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(window_, nullptr, TRUE);
}

// Stores the height before the help panel is placed, because that placement reads panel_twips_[0].
// Only the height changes; the position and width stay as Layout set them.
void MainWindow::SetPanelHeight(Panel panel, int twips) {
  const int i = static_cast<int>(panel);
  panel_twips_[i] = twips;
  const HWND window = panel == Panel::SettingsAndTools ? c_.settings_panel : c_.help_panel;
  RECT box;
  ::GetWindowRect(window, &box);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
  ::SetWindowPos(window, nullptr, 0, 0, box.right - box.left, TwipsToPixels(twips, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The help panel follows the bottom edge of the settings-and-tools panel.
  RECT other;
  ::GetWindowRect(c_.settings_panel, &other);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&other), 2);
  // The settings panel's height and the 20-twip gap are converted together. For example, with the
  // settings panel closed, the help panel starts 275 twips below the settings panel's top.
  const int help_top =
      other.top + TwipsToPixels(panel_twips_[0] + kPanelGapTwips, dpi_);
  ::SetWindowPos(c_.help_panel, nullptr, other.left, help_top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::UpdateWindow(window_);
}

// Runs the open or close animation for one panel and records its new state only when the animation
// is over.
void MainWindow::MovePanel(Panel panel, bool open) {
  const int i = static_cast<int>(panel);
  const std::vector<HWND> links =
      panel == Panel::SettingsAndTools
          ? std::vector<HWND>{c_.startup_link, c_.options_link, c_.settings_link}
          : std::vector<HWND>{c_.help_link, c_.about_link};
  // Links appear before the panel grows, so the animation uncovers them.
  if (open) {
    for (HWND link : links) ::ShowWindow(link, SW_SHOW);
  }
  const int steps = kPanelSteps[i];
  // Opening runs from header to header + steps; closing runs backwards. Closing the help panel
  // with done = 540 sets 255 + 2160 − 540 = 1875 twips.
  widgets::AnimatePanel(steps, [&](int done) {
    SetPanelHeight(panel, kHeaderTwips + (open ? done : steps - done));
  });
  if (!open) {
    // A closed panel's links leave the Tab order with it.
    for (HWND link : links) ::ShowWindow(link, SW_HIDE);
  }
  // Set only after the animation, so OnDrawItem keeps the old header colour until TogglePanel
  // repaints the header.
  panel_open_[i] = open;
}

// Opening a panel closes the other one first, so after a toggle at most one panel is open.
void MainWindow::TogglePanel(Panel panel) {
  // Clicks that arrive while a panel is moving are only counted here, so a movement never starts
  // inside another one.
  if (panel_moving_) {
    // A click during a movement is carried out when the movement ends.
    ++pending_toggles_[static_cast<int>(panel)];
    return;
  }
  panel_moving_ = true;
  const int i = static_cast<int>(panel);
  const Panel other = panel == Panel::Help ? Panel::SettingsAndTools : Panel::Help;
  if (panel_open_[i]) {
    MovePanel(panel, false);
  } else {
    // The other panel's header is repainted after it closes so it loses the open colour.
    if (panel_open_[static_cast<int>(other)]) {
      MovePanel(other, false);
      ::InvalidateRect(other == Panel::Help ? c_.help_header : c_.settings_header, nullptr, TRUE);
    }
    MovePanel(panel, true);
  }
  // The header is light grey while its panel is open.
  ::InvalidateRect(panel == Panel::Help ? c_.help_header : c_.settings_header, nullptr, TRUE);
  panel_moving_ = false;
  // Each pass replays one pending toggle, settings-and-tools first, and the recursive call replays
  // the rest. Two waiting clicks on Help open it and then close it again.
  for (Panel next : {Panel::SettingsAndTools, Panel::Help}) {
    int& pending = pending_toggles_[static_cast<int>(next)];
    if (pending > 0) {
      --pending;
      TogglePanel(next);
      return;
    }
  }
}

// The banner is a vertical gradient; TRIVERTEX channels are 16-bit, so each 8-bit value moves to
// the high byte (112 becomes 0x7000).
void MainWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  RECT client;
  ::GetClientRect(window_, &client);
  const int banner = Scale(kBannerHeight, dpi_);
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
  {
    const widgets::Selection font(dc, banner_font_.get());
    RECT name{Scale(18, dpi_), 0, client.right, banner};
    ::DrawTextW(dc, ResourceText(IDS_PRODUCT_NAME).c_str(), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  // The navigation column, and a separator line under the page title.
  RECT panel;
  ::GetWindowRect(c_.settings_panel, &panel);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&panel), 2);
  // The column fill reaches 8 DIPs past the panels' right edge, the same margin LayoutNavigation
  // adds, and runs from the banner down to the bottom of the client area.
  RECT column{0, banner, panel.right + Scale(8, dpi_), client.bottom};
  const UniqueGdiObject column_brush(::CreateSolidBrush(kColumnColour));
  ::FillRect(dc, &column, static_cast<HBRUSH>(column_brush.get()));
  RECT title;
  ::GetWindowRect(c_.page_title, &title);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&title), 2);
  RECT line{title.left, title.bottom + Scale(2, dpi_), title.right, title.bottom + Scale(3, dpi_)};
  const UniqueGdiObject line_brush(::CreateSolidBrush(RGB(192, 200, 220)));
  ::FillRect(dc, &line, static_cast<HBRUSH>(line_brush.get()));
  ::EndPaint(window_, &paint);
}

// Draws every owner-drawn link button; any other id returns without drawing.
void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  widgets::LinkLook look;
  look.font = AsFont(bold_font_);
  look.text = kLinkText;
  look.hover_text = kLinkHover;
  look.background = kColumnColour;
  switch (item.CtlID) {
    case kSettingsHeader:
    case kHelpHeader: {
      // Index 1 is the help panel, matching the order of Panel.
      const bool open = panel_open_[item.CtlID == kHelpHeader ? 1 : 0];
      look.background = open ? kOpenHeader : ::GetSysColor(COLOR_BTNFACE);
      break;
    }
    case kStartupLink: look.picture = link_icons_[0]; break;
    case kOptionsLink: look.picture = link_icons_[1]; break;
    case kSettingsLink: look.picture = link_icons_[2]; break;
    case kHelpLink: look.picture = link_icons_[3]; break;
    case kAboutLink: look.picture = link_icons_[4]; break;
    default: return;
  }
  widgets::DrawLinkButton(item, look);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    // The stock white brush belongs to the system, so returning it needs no cleanup.
    case WM_CTLCOLORSTATIC: {
      // Texts and check boxes sit on white.
      ::SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    }
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      // Reported as handled even for ids that OnDrawItem skips.
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wparam), lparam);
      return 0;
    // The new DPI is in HIWORD. Only the suggested position is used; Layout works out the size
    // again with the new fonts.
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wparam);
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      MakeFonts();
      Layout();
      return 0;
    }
    case WM_CLOSE:
      ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // Cleared first so the destructor and the message loop no longer use a destroyed handle; the
      // quit message ends RunInteractive's loop.
      window_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wparam, lparam);
  }
}

void MainWindow::OnCommand(int id, int code) {
  // Checked before the BN_CLICKED filter, because the shell's edit box sends EN_CHANGE. Loading()
  // keeps the text set by Load from enabling the apply button.
  if (id == settings_page_->ShellTextId()) {
    // Any change of the alternate shell's text makes the page worth applying.
    if (code == EN_CHANGE && !settings_page_->Loading()) ::EnableWindow(c_.ApplyStartup, TRUE);
    return;
  }
  if (code != BN_CLICKED) return;
  if (settings_page_->IsOption(id)) {
    ::EnableWindow(c_.ApplyStartup, TRUE);
    return;
  }
  if (id == settings_page_->SelectShellId()) {
    settings_page_->SelectShell(window_);
    return;
  }
  if (tools_page_->Owns(id)) {
    // The Tools page receives a callback it may run to create a restore point.
    tools_page_->Click(id, [this] { return CreateSystemCheckpoint(); });
    return;
  }
  switch (id) {
    case kScanNow: ScanNow_Click(); break;
    case kSettingsHeader: TogglePanel(Panel::SettingsAndTools); break;
    case kHelpHeader: TogglePanel(Panel::Help); break;
    case kStartupLink: ShowPage(Page::StartupList); break;
    case kOptionsLink: ShowPage(Page::Tools); break;
    case kSettingsLink: ShowPage(Page::Settings); break;
    case kHelpLink: OpenHelp(); break;
    case kAboutLink: ShowAboutBox(window_); break;
    case kApplyStartup: ApplyStartup_Click(); break;
    default: break;
  }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.idFrom != kListView) return 0;
  switch (header.code) {
    case NM_CLICK:
    case NM_RCLICK:
      // Any click in the list may change a decision: the apply button becomes available.
      ::EnableWindow(c_.ApplyStartup, TRUE);
      break;
    // The check boxes are the state images. XOR finds the state bits that changed; changes made
    // while Fill runs are ignored, and so is an old state image of 0, the first box an item is
    // given.
    case LVN_ITEMCHANGED: {
      // A box ticked or cleared with the keyboard (Space) counts as a click in the list.
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (!list_page_->Filling() && (change.uChanged & LVIF_STATE) &&
          ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) &&
          (change.uOldState & LVIS_STATEIMAGEMASK) != 0) {
        ::EnableWindow(c_.ApplyStartup, TRUE);
      }
      break;
    }
    case LVN_COLUMNCLICK:
      // The clicked column's index chooses the sort order.
      list_page_->SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
      break;
    default:
      break;
  }
  return 0;
}

void MainWindow::OnContextMenu(HWND control, LPARAM position) {
  if (control != list_page_->List()) return;
  const int row = list_page_->SelectedRow();
  if (row < 0) return;
  const std::wstring tag = list_page_->RowTag(row);
  if (tag.empty()) return;  // the placeholder row has nothing to approve or block
  const bool checked = list_page_->RowChecked(row);
  // LOWORD and HIWORD are read as signed shorts, so screen positions left of or above the primary
  // monitor stay negative.
  POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  // A position of -1 means the menu came from the keyboard, not the mouse.
  if (position == -1) {
    // The context-menu key: the menu opens at the selected row.
    RECT item{};
    ListView_GetItemRect(list_page_->List(), row, &item, LVIR_LABEL);
    at = POINT{item.left + Scale(8, dpi_), item.bottom};
    ::ClientToScreen(list_page_->List(), &at);
  }
  const HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  ::AppendMenuW(menu, MF_STRING, kMenuFlip,
                ResourceText(checked ? IDS_BLOCK_FROM_STARTUP : IDS_APPROVE_FOR_STARTUP).c_str());
  ::AppendMenuW(menu, MF_STRING | (PropertiesAvailable(tag) ? MF_ENABLED : MF_GRAYED),
                kMenuProperties, ResourceText(IDS_SHOW_FILE_PROPERTIES).c_str());
  // TPM_RETURNCMD returns the chosen id, or 0 when the menu is dismissed; TPM_NONOTIFY keeps the
  // choice from also arriving as WM_COMMAND.
  const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                      at.y, 0, window_, nullptr);
  ::DestroyMenu(menu);
  if (chosen == kMenuFlip) {
    // The row flips, and every pending change of the list is applied at once.
    list_page_->SetRowChecked(row, !checked);
    ApplyListChanges();
  } else if (chosen == kMenuProperties) {
    ShowFileProperties(PropertiesPath(tag), window_);
  }
}

void MainWindow::Show() {
  if (window_ == nullptr) return;
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
}

int MainWindow::RunInteractive(bool first_run) {
  // 1 means the window could not be created; after a normal run that ends the message loop the
  // result is 0.
  if (window_ == nullptr) return 1;
  tools_page_->ShowStartState();
  // Both panels are marked closed so that the toggle below animates the settings-and-tools panel
  // open.
  panel_open_[0] = panel_open_[1] = false;
  ::EnableWindow(c_.ApplyStartup, FALSE);
  ShowPage(Page::StartupList);
  Show();
  TogglePanel(Panel::SettingsAndTools);

  if (first_run) {
    ShowMessageBox(ResourceText(IDS_FIRST_TIME_TITLE), ResourceText(IDS_FIRST_TIME_MESSAGE),
                   BoxKind::Information);
    ScanNow_Click();
  }

  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop. IsDialogMessageW
  // provides Tab and arrow navigation between controls.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window_ != nullptr && ::IsDialogMessageW(window_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

void MainWindow::ShowPage(Page page) {
  page_ = page;
  const bool list = page == Page::StartupList;
  for (HWND control : {list_page_->List(), list_page_->CountLine(), list_page_->KnownGoodLine()}) {
    ::ShowWindow(control, list ? SW_SHOW : SW_HIDE);
  }
  ::ShowWindow(c_.tools_frame, page == Page::Tools ? SW_SHOW : SW_HIDE);
  ::ShowWindow(c_.settings_frame, page == Page::Settings ? SW_SHOW : SW_HIDE);
  switch (page) {
    case Page::StartupList:
      ::SetWindowTextW(c_.page_title, ResourceText(IDS_STARTUP_LIST_TITLE).c_str());
      ::SetWindowTextW(c_.ApplyStartup, ResourceText(IDS_APPLY_CHANGES).c_str());
      ::ShowWindow(c_.ApplyStartup, SW_SHOW);
      // The list is filled again every time its page is shown.
      list_page_->Fill();
      break;
    case Page::Tools:
      ::SetWindowTextW(c_.page_title, ResourceText(IDS_OPTIONS_TITLE).c_str());
      ::ShowWindow(c_.ApplyStartup, SW_HIDE);
      break;
    case Page::Settings:
      ::SetWindowTextW(c_.page_title, ResourceText(IDS_SETTINGS_TITLE).c_str());
      // The apply button is disabled after Load, so it stays grey until the user changes an option
      // or the shell text.
      settings_page_->Load();
      ::SetWindowTextW(c_.ApplyStartup, ResourceText(IDS_APPLY_SETTINGS).c_str());
      ::EnableWindow(c_.ApplyStartup, FALSE);
      ::ShowWindow(c_.ApplyStartup, SW_SHOW);
      break;
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

// Both buttons stay disabled through the pass and the message box, so neither can start a second
// pass meanwhile.
void MainWindow::ScanNow_Click() {
  ::EnableWindow(c_.ScanNow, FALSE);
  ::EnableWindow(c_.ApplyStartup, FALSE);
  RunPass();
  if (!panel_open_[0]) TogglePanel(Panel::SettingsAndTools);
  ShowPage(Page::StartupList);
  ShowMessageBox(ResourceText(IDS_PRODUCT_NAME), ResourceText(IDS_SCAN_COMPLETE),
                 BoxKind::Information);
  ::EnableWindow(c_.ScanNow, TRUE);
  ::EnableWindow(c_.ApplyStartup, TRUE);
}

void MainWindow::ApplyStartup_Click() {
  // One button serves two pages; the page on show decides whether it saves settings or the list.
  if (page_ == Page::Settings) {
    settings_page_->Apply();
    ::EnableWindow(c_.ApplyStartup, FALSE);
    return;
  }
  ApplyListChanges();
}

void MainWindow::ApplyListChanges() {
  checkpoint_message_ = ResourceText(IDS_APPLYING_CHANGES);
  // The progress window stays up through the save, the folder scans and the pass; it is closed
  // before any message box is shown.
  auto progress = std::make_unique<ProgressWindow>(checkpoint_message_);
  ::EnableWindow(c_.ApplyStartup, FALSE);
  // The whole list is written aside and put in place in one step: a failure leaves the old
  // list, and the rows stay as the user set them.
  uint32_t error = 0;
  if (!RewriteApprovalList(list_page_->RowLines(), &error)) {
    progress.reset();
    ShowMessageBox(ResourceText(IDS_PRODUCT_NAME),
                   FormatResourceText(IDS_LIST_NOT_SAVED, {SystemErrorText(error)}),
                   BoxKind::Warning);
    ::EnableWindow(c_.ApplyStartup, TRUE);
    return;
  }
  // With the startup flag on, the Tasks folder and the user and common startup folders are scanned
  // before the pass, each with its own GuardContext.
  if (IsFlagOn(flag::kStartup)) {
    GuardContext context{state_, presenter_};
    std::wstring tasks = GetWindowsDir() + L"\\Tasks";
    ScanTaskFolder(context, tasks);
    std::wstring user_startup = UserStartupFolder();
    ScanStartupFolder(context, user_startup);
    std::wstring common_startup = CommonStartupFolder();
    ScanStartupFolder(context, common_startup);
  }
  RunPass();
  progress.reset();
  if (!panel_open_[0]) TogglePanel(Panel::SettingsAndTools);
  // Refilling the list shows the result of the pass. On success the apply button stays disabled
  // until the next change.
  ShowPage(Page::StartupList);
}

void MainWindow::RunPass() {
  // An empty runner makes scans and applies do nothing here.
  if (!run_guard_pass_) return;
  GuardContext context{state_, presenter_};
  run_guard_pass_(context);
}

bool MainWindow::CreateSystemCheckpoint() {
  checkpoint_message_ = ResourceText(IDS_CREATING_CHECKPOINT);
  bool created = false;
  {
    // The scope closes the progress window before Show brings the main window back.
    const ProgressWindow progress(checkpoint_message_);
    created = RequestSystemRestorePoint(ResourceText(IDS_CHECKPOINT_NAME));
  }
  if (created) Show();
  return created;
}

}  // namespace kelvo
