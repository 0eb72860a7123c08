// frmAlertHomepage: the heading in dark blue, a light-blue frame with the home-page picture
// beside the two addresses and the two buttons below. The first-run layout swaps the second
// address for an explanation and an address box, and keeps "Use New Homepage" disabled until
// the box holds a usable address; the comparison layout has no address row, so its buttons sit
// higher and the window and frame are shorter.

#include "ui/homepage_alert_window.h"

#include <string>

#include "ui/alert_layout_parts.h"
#include "ui/widgets/alert_frame.h"

namespace kelvo {

namespace {

using widgets::AlertFont;
using widgets::Box;
using widgets::ControlKind;

constexpr int kClientWidth = 520;
constexpr int kPictureSize = 44;
constexpr int kCaptionLeft = 80;
constexpr int kValueLeft = 190;
constexpr int kValueRight = alert_parts::ValueRight(kClientWidth);
constexpr int kFirstRowTop = 72;
constexpr int kButtonWidth = 170;

struct LayoutShape {
  int frame_bottom;
  int second_row_top;  // lblText(2) and lblText(4)
  int second_row_height;
  int address_row_top;  // lblText(6) and txtURL
};
constexpr LayoutShape kComparisonShape = {122, 96, alert_parts::kRowHeight, 138};
constexpr LayoutShape kFirstRunShape = {170, 98, 30, 138};

int Label(int index) { return kHomepageLblTextBase + index; }

widgets::AlertLayout HomepageAlertLayout(const HomepageAlertRequest& request) {
  namespace parts = alert_parts;
  const bool first_run = request.Layout == HomepageLayout::FirstRun;
  const LayoutShape& shape = first_run ? kFirstRunShape : kComparisonShape;

  widgets::AlertLayout layout = parts::NewLayout(
      kHomepageAlertWindowClass, kClientWidth,
      shape.frame_bottom + 16 + parts::kButtonHeight + parts::kBottomMargin, kAlertDarkBlue,
      kHomepageCmdApprove);
  layout.frames.push_back(parts::InformationFrame(kClientWidth, shape.frame_bottom));
  layout.pictures.push_back({Box{22, 70, kPictureSize, kPictureSize}, kHomePageIcon});

  auto& controls = layout.controls;
  controls.push_back(
      parts::Heading(Label(0), widgets::ResourceText(IDS_HOMEPAGE_HEADING), kClientWidth));
  parts::AddRow(controls, Label(3),
                first_run ? IDS_CURRENT_HOMEPAGE_CAPTION : IDS_NEW_HOMEPAGE_CAPTION, Label(1),
                request.StartPage, kFirstRowTop, kCaptionLeft, kValueLeft, kValueRight);
  if (first_run) {
    // The explanation takes the place of the second row, two lines high and a little lower.
    controls.push_back({Label(2), ControlKind::Wrapped,
                        widgets::ResourceText(IDS_HOMEPAGE_EXPLANATION),
                        Box{kCaptionLeft, shape.second_row_top, kValueRight - kCaptionLeft,
                            shape.second_row_height},
                        AlertFont::Caption});
    controls.push_back({Label(4), ControlKind::Label, request.HomepageData,
                        Box{kValueLeft, shape.second_row_top, kValueRight - kValueLeft,
                            parts::kRowHeight},
                        AlertFont::Value, /*visible=*/false});
  } else {
    parts::AddRow(controls, Label(2), IDS_CURRENT_HOMEPAGE_CAPTION, Label(4),
                  request.HomepageData, shape.second_row_top, kCaptionLeft, kValueLeft,
                  kValueRight);
  }
  controls.push_back({Label(6), ControlKind::Label,
                      widgets::ResourceText(IDS_NEW_HOMEPAGE_CAPTION),
                      Box{kCaptionLeft, shape.address_row_top + 3, kValueLeft - 4 - kCaptionLeft,
                          parts::kRowHeight},
                      AlertFont::Caption, /*visible=*/first_run});
  controls.push_back({kHomepageTxtUrl, ControlKind::Edit, L"",
                      Box{kValueLeft, shape.address_row_top, kValueRight - kValueLeft, 22},
                      AlertFont::Caption, /*visible=*/first_run});
  parts::AddButtons(layout, kHomepageCmdApprove, IDS_KEEP_HOMEPAGE, kHomepageCmdDeny,
                    IDS_USE_NEW_HOMEPAGE, kButtonWidth);
  // In the first-run layout "Use New Homepage" waits for a usable address.
  controls.back().enabled = !first_run;
  return layout;
}

}  // namespace

HomepageAnswer ShowHomepageAlert(const HomepageAlertRequest& request, HWND owner) {
  widgets::AlertFrame frame(HomepageAlertLayout(request), owner);
  std::wstring typed;
  frame.on_command = [&](int id, int code) {
    if (id != kHomepageTxtUrl || code != EN_CHANGE) return;
    typed = widgets::WindowTextOf(frame.Child(kHomepageTxtUrl));
    ::EnableWindow(frame.Child(kHomepageCmdDeny), IsUsableHomepageAddress(typed));
  };
  const bool use_new = frame.RunModal() == kHomepageCmdDeny;
  return HomepageAnswer{use_new ? HomepageChoice::UseNew : HomepageChoice::KeepCurrent, typed};
}

}  // namespace kelvo
