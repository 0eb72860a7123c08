// frmAlert: the heading, a light-blue frame around the program's icon and four caption/value
// rows, the question and the two buttons, built on the shared alert frame.

#include "ui/alert_window.h"

#include <commctrl.h>

#include <array>
#include <optional>

#include "ui/alert_layout_parts.h"
#include "ui/homepage_alert_window.h"
#include "ui/hosts_alert_window.h"
#include "ui/widgets/alert_frame.h"

namespace kelvo {

namespace {

using widgets::AlertFont;
using widgets::AlertFrame;
using widgets::AlertLayout;
using widgets::Box;
using widgets::ControlKind;

constexpr int kClientWidth = 560;
constexpr int kClientHeight = 262;
constexpr int kFrameBottom = 166;
constexpr int kIconBox = 32;
constexpr int kRowTop = 72;
constexpr int kRowStep = 22;

// lblText indexes of the caption/value rows, top to bottom.
struct Row {
  int caption;
  UINT caption_text;
  int value;
};
constexpr std::array<Row, 4> kRows = {{
    {3, IDS_PROGRAM_NAME_CAPTION, 1},
    {2, IDS_FILE_LOCATION_CAPTION, 4},
    {8, IDS_PROVIDED_BY_CAPTION, 9},
    {7, IDS_PROGRAM_DATE_CAPTION, 6},
}};
constexpr int kPathLabel = 4;  // lblText(4) receives the mouse, so that its tooltip shows

// The box's text names the icon it shows: the file it came from, or this.
constexpr wchar_t kGenericIconText[] = L"generic program icon";

AlertLayout NewProgramLayout(const AlertRequest& request) {
  namespace parts = alert_parts;
  AlertLayout layout = parts::NewLayout(kAlertWindowClass, kClientWidth, kClientHeight,
                                        kAlertRed, kAlertCmdApprove);
  layout.frames.push_back(parts::InformationFrame(kClientWidth, kFrameBottom));
  layout.pictures.push_back(parts::CornerShield(kClientWidth));
  auto& controls = layout.controls;
  controls.push_back(parts::Heading(kAlertLblTextBase + 0, request.Title, kClientWidth));
  const std::wstring* values[] = {nullptr, &request.ItemName, nullptr, nullptr, &request.FilePath,
                                  nullptr, &request.ProgramDate, nullptr, nullptr,
                                  &request.Publisher};
  for (size_t i = 0; i < kRows.size(); ++i) {
    const int y = kRowTop + static_cast<int>(i) * kRowStep;
    parts::AddRow(controls, kAlertLblTextBase + kRows[i].caption, kRows[i].caption_text,
                  kAlertLblTextBase + kRows[i].value, *values[kRows[i].value], y, 74, 170,
                  parts::ValueRight(kClientWidth));
    controls.back().notify = kRows[i].value == kPathLabel;
  }
  for (const auto& [index, text] : {std::pair{5, &request.SourceLocation},
                                    std::pair{10, &request.EntryName},
                                    std::pair{11, &request.ServiceImagePath}}) {
    controls.push_back({kAlertLblTextBase + index, ControlKind::Hidden, *text, Box{0, 0, 1, 1}});
  }
  controls.push_back({kAlertPicIcon, ControlKind::Picture, L"",
                      Box{26, kRowTop + 24, kIconBox, kIconBox}});
  controls.push_back({kAlertPicSystem, ControlKind::IconHolder, L"", Box{0, 0, kIconBox, kIconBox}});
  parts::AddQuestion(layout, kAlertLabel1, IDS_NEW_PROGRAM_QUESTION, kFrameBottom + 12);
  parts::AddApproveAndDeny(layout, kAlertCmdApprove, kAlertCmdDeny);
  return layout;
}

// The window's own parts on top of the frame: the icon box, the generic icon and the tooltip of
// the path label.
class NewProgramAlertWindow {
 public:
  NewProgramAlertWindow(const AlertRequest& request, HWND owner)
      : request_(request), frame_(NewProgramLayout(request), owner) {
    frame_.on_created = [this] { OnCreated(); };
    frame_.on_layout = [this] {
      if (tooltip_) ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, frame_.S(520));
    };
    frame_.on_draw_item = [this](const DRAWITEMSTRUCT& item) {
      if (item.CtlID != static_cast<UINT>(kAlertPicIcon)) return false;
      DrawIconBox(item);
      return true;
    };
  }

  AlertAnswer RunModal() {
    const std::optional<int> pressed = frame_.RunModal();
    return pressed == kAlertCmdDeny ? AlertAnswer::Deny : AlertAnswer::Approve;
  }

 private:
  void OnCreated() {
    HWND system = frame_.Child(kAlertPicSystem);
    ::SendMessageW(system, STM_SETICON,
                   reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_APPLICATION)), 0);
    ChooseIcon();
    if (!request_.FilePathTip.empty()) AddPathTooltip();
  }

  void ChooseIcon() {
    HWND box = frame_.Child(kAlertPicIcon);
    if (request_.IconSource.empty()) return;  // the file does not exist: no icon at all
    FoundIcon found = FindIconForPath(request_.IconSource);
    if (found.icon) {
      found_icon_ = std::move(found.icon);
      shown_icon_ = found_icon_.get();
      ::SetWindowTextW(box, found.from.c_str());
    } else {
      shown_icon_ = reinterpret_cast<HICON>(
          ::SendMessageW(frame_.Child(kAlertPicSystem), STM_GETICON, 0, 0));
      ::SetWindowTextW(box, kGenericIconText);
    }
  }

  void AddPathTooltip() {
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame_.hwnd(),
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = frame_.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(frame_.Child(kAlertLblTextBase + kPathLabel));
    tool.lpszText = const_cast<wchar_t*>(request_.FilePathTip.c_str());
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  void DrawIconBox(const DRAWITEMSTRUCT& item) {
    ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (shown_icon_) {
      ::DrawIconEx(item.hDC, 0, 0, shown_icon_, frame_.S(kIconBox), frame_.S(kIconBox), 0,
                   nullptr, DI_NORMAL);
    }
  }

  const AlertRequest& request_;
  AlertFrame frame_;
  HWND tooltip_ = nullptr;  // owned by the alert window, destroyed with it
  UniqueHicon found_icon_;
  HICON shown_icon_ = nullptr;  // found_icon_, the shared generic icon, or none
};

}  // namespace

FoundIcon FindIconForPath(const std::wstring& path) {
  FoundIcon found;
  for (size_t length = path.size(); length >= 1; --length) {
    const std::wstring candidate = path.substr(0, length);
    HICON large = nullptr;
    HICON little = nullptr;
    const UINT extracted = ::ExtractIconExW(candidate.c_str(), 0, &large, &little, 1);
    // On failure the handles are not to be trusted (some implementations leave junk in them).
    if (extracted == 0 || extracted == UINT_MAX) continue;
    UniqueHicon large_icon(large);
    UniqueHicon small_icon(little);
    if (large_icon) {
      found.icon = std::move(large_icon);
      found.from = candidate;
      break;
    }
  }
  return found;
}

// Without an owner of its own, an alert is modal to the window the user works in (the main
// window during Instant Scan); at logon there is none.
HWND AlertWindowPresenter::Owner() const {
  return owner_ != nullptr ? owner_ : ::GetActiveWindow();
}

AlertAnswer AlertWindowPresenter::Present(const AlertRequest& request) {
  NewProgramAlertWindow window(request, Owner());
  return window.RunModal();
}

AlertAnswer AlertWindowPresenter::PresentHostEntry(const HostsAlertRequest& request) {
  return ShowHostsAlert(request, Owner());
}

HomepageAnswer AlertWindowPresenter::PresentHomepage(const HomepageAlertRequest& request) {
  return ShowHomepageAlert(request, Owner());
}

}  // namespace kelvo
