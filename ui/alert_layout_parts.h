#pragma once
// The parts the three alert windows share, in 96-dpi units: the heading line with the shield in
// the top right corner, the information frame, the question with its badge, and the buttons
// side by side, centred at the bottom. Captions, questions and buttons take their texts from
// the string table.

#include <string>
#include <utility>
#include <vector>

#include "ui/alert_pictures.h"
#include "ui/widgets/alert_frame.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo::alert_parts {

using widgets::AlertFont;
using widgets::AlertLayout;
using widgets::Box;
using widgets::ControlKind;
using widgets::AlertControl;

inline constexpr int kMargin = 12;
inline constexpr int kFrameTop = 58;
inline constexpr int kRowHeight = 18;
inline constexpr int kButtonHeight = 28;
inline constexpr int kButtonGap = 16;
inline constexpr int kBottomMargin = 14;
inline constexpr int kShieldSize = 44;
inline constexpr int kBadgeSize = 30;

// An empty layout of one window class and size, whose heading has `heading_colour` and whose
// `focus` control has the focus when the window opens.
inline AlertLayout NewLayout(const wchar_t* window_class, int width, int height,
                             COLORREF heading_colour, int focus) {
  AlertLayout layout;
  layout.window_class = window_class;
  layout.width = width;
  layout.height = height;
  layout.heading_colour = heading_colour;
  layout.focus = focus;
  return layout;
}

// The heading, centred between the margins that keep it clear of the shield.
inline AlertControl Heading(int id, std::wstring text, int width) {
  return {id, ControlKind::Heading, std::move(text), Box{66, 16, width - 132, 30},
          AlertFont::Heading};
}

// The shield in the top right corner.
inline widgets::AlertPicture CornerShield(int width) {
  return {Box{width - kShieldSize - kMargin, 8, kShieldSize, kShieldSize}, kShieldIcon};
}

// The information frame from the heading down to `bottom`.
inline Box InformationFrame(int width, int bottom) {
  return Box{kMargin, kFrameTop, width - 2 * kMargin, bottom - kFrameTop};
}

// Where the values of the information rows end: inside the frame, clear of its right edge.
constexpr int ValueRight(int width) { return width - kMargin - 10; }

// A caption and its value on one row.
inline void AddRow(std::vector<AlertControl>& controls, int caption_id, UINT caption,
                   int value_id, std::wstring value, int y, int caption_left, int value_left,
                   int value_right) {
  controls.push_back({caption_id, ControlKind::Label, widgets::ResourceText(caption),
                      Box{caption_left, y + 1, value_left - 4 - caption_left, kRowHeight},
                      AlertFont::Caption});
  controls.push_back({value_id, ControlKind::Label, std::move(value),
                      Box{value_left, y, value_right - value_left, kRowHeight}, AlertFont::Value});
}

// The question below the frame, with its badge on the left.
inline void AddQuestion(AlertLayout& layout, int id, UINT text, int top) {
  layout.pictures.push_back({Box{18, top, kBadgeSize, kBadgeSize}, kQuestionBadgeIcon});
  layout.controls.push_back({id, ControlKind::Wrapped, widgets::ResourceText(text),
                             Box{58, top, layout.width - 58 - 18, 30}, AlertFont::Message});
}

// Two buttons of `width`, centred side by side at the bottom of the window.
inline void AddButtons(AlertLayout& layout, int first_id, UINT first, int second_id, UINT second,
                       int width) {
  const int top = layout.height - kButtonHeight - kBottomMargin;
  layout.controls.push_back({first_id, ControlKind::Button, widgets::ResourceText(first),
                             Box{layout.width / 2 - width - kButtonGap / 2, top, width,
                                 kButtonHeight},
                             AlertFont::Button});
  layout.controls.push_back({second_id, ControlKind::Button, widgets::ResourceText(second),
                             Box{layout.width / 2 + kButtonGap / 2, top, width, kButtonHeight},
                             AlertFont::Button});
}

// "Approve" and "Deny", as the program and hosts alerts have them.
inline void AddApproveAndDeny(AlertLayout& layout, int approve_id, int deny_id) {
  AddButtons(layout, approve_id, IDS_APPROVE_BUTTON, deny_id, IDS_DENY_BUTTON, 100);
}

}  // namespace kelvo::alert_parts
