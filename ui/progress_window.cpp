/*
 * Shows a borderless, topmost popup centred on the screen, with the message in one label and a
 * dotted progress text in a second label that a 250 ms timer advances. The constructor registers
 * the class, creates, fills and shows the window, then yields. The destructor stops the timer and
 * destroys the window. Timer messages reach HandleMessage through the WindowBase procedure the
 * class is registered with, and NextProgressText supplies each next step of the four-entry cycle.
 */
#include "ui/progress_window.h"

#include <array>

#include "platform/handles.h"
#include "platform/platform_services.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/gdi.h"
#include "ui/widgets/window_class.h"

namespace kelvo {
namespace {

constexpr wchar_t kCheckpointClass[] = L"frmCheckpoint";
constexpr UINT_PTR kProgressTimer = 1;

const std::array<std::wstring, 4> kProgressCycle = {L". . .  ", L"  . . .", L".   . .",
                                                    L". .   ."};

}  // namespace

std::wstring ProgressWindow::NextProgressText(const std::wstring& text) {
  for (size_t i = 0; i < kProgressCycle.size(); ++i) {
    // The modulo wraps the index, so the fourth text ". .   ." is followed by the first ". . .  "
    // again.
    if (text == kProgressCycle[i]) return kProgressCycle[(i + 1) % kProgressCycle.size()];
  }
  return text;
}

LRESULT ProgressWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kProgressTimer) {
    if (progress_label_ != nullptr) {
      // Each cycle entry has seven characters, so 32 characters hold any of them with the
      // terminator.
      wchar_t text[32] = {};
      ::GetWindowTextW(progress_label_, text, 32);
      ::SetWindowTextW(progress_label_, NextProgressText(text).c_str());
    }
    return 0;
  }
  // Every other message, including other timer identifiers, gets default handling.
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

ProgressWindow::ProgressWindow(const std::wstring& message) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  widgets::EnsureWindowClass(kCheckpointClass, widgets::WindowBase::Procedure,
                             ::GetSysColorBrush(COLOR_WINDOW), nullptr, IDC_WAIT);

  // The window does not exist yet, so the scale comes from WindowDpi with no window.
  const int dpi = static_cast<int>(widgets::WindowDpi(nullptr));
  const auto scale = [dpi](int value) { return widgets::Scale(value, dpi); };

  const int width = scale(380);
  const int height = scale(90);
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCheckpointClass, L"",
                              WS_POPUP | WS_BORDER, left, top, width, height, nullptr, nullptr,
                              instance, CreationParameter());
  // When creation fails, no labels, font or timer are made, and the destructor has nothing to
  // destroy.
  if (window_ == nullptr) return;

  font_.reset(widgets::MakeFont(L"Verdana", 825, true, dpi));
  // The message and the progress dots stay centred together where the message alone would be.
  const HFONT font = widgets::AsFont(font_);
  const SIZE message_size = widgets::MeasureText(font, message);
  const SIZE progress_size = widgets::MeasureText(font, kProgressCycle[0]);
  // At 96 dpi with a 200 px message and 40 px of dots: (380 - 200) / 2 - 40 / 2 = 70. The message
  // starts at 70 and the dots at 70 + 200 + 7 = 277.
  const int message_left = (width - message_size.cx) / 2 - progress_size.cx / 2;
  const int label_top = scale(38);
  message_label_ = ::CreateWindowExW(0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE,
                                     message_left, label_top, message_size.cx, message_size.cy,
                                     window_, nullptr, instance, nullptr);
  progress_label_ = ::CreateWindowExW(
      0, L"STATIC", kProgressCycle[0].c_str(), WS_CHILD | WS_VISIBLE,
      message_left + message_size.cx + scale(7), label_top, progress_size.cx + scale(4),
      progress_size.cy, window_, nullptr, instance, nullptr);
  for (HWND label : {message_label_, progress_label_}) {
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ::SetTimer(window_, kProgressTimer, 250, nullptr);
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_);
  // Called after UpdateWindow so that the window is painted before the constructor returns to the
  // caller's work.
  YieldToWindows();
}

ProgressWindow::~ProgressWindow() {
  if (window_ != nullptr) {
    ::KillTimer(window_, kProgressTimer);
    ::DestroyWindow(window_);
  }
}

}  // namespace kelvo
