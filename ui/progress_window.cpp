#include "ui/progress_window.h"

#include <array>

#include "platform/handles.h"
#include "platform/platform_services.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/gdi.h"

namespace kelvo {
namespace {

constexpr wchar_t kCheckpointClass[] = L"TorvaneProCheckpoint";
constexpr UINT_PTR kProgressTimer = 1;

const std::array<std::wstring, 4> kProgressCycle = {L". . .  ", L"  . . .", L".   . .",
                                                    L". .   ."};

}  // namespace

std::wstring ProgressWindow::NextProgressText(const std::wstring& text) {
  for (size_t i = 0; i < kProgressCycle.size(); ++i) {
    if (text == kProgressCycle[i]) return kProgressCycle[(i + 1) % kProgressCycle.size()];
  }
  return text;
}

LRESULT ProgressWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kProgressTimer) {
    if (progress_label_ != nullptr) {
      wchar_t text[32] = {};
      ::GetWindowTextW(progress_label_, text, 32);
      ::SetWindowTextW(progress_label_, NextProgressText(text).c_str());
    }
    return 0;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

ProgressWindow::ProgressWindow(const std::wstring& message) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{sizeof(window_class)};
  window_class.lpfnWndProc = widgets::WindowBase::Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
  window_class.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
  window_class.lpszClassName = kCheckpointClass;
  ::RegisterClassExW(&window_class);

  const int dpi = static_cast<int>(widgets::WindowDpi(nullptr));
  const auto scale = [dpi](int value) { return widgets::Scale(value, dpi); };

  const int width = scale(380);
  const int height = scale(90);
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCheckpointClass, L"",
                              WS_POPUP | WS_BORDER, left, top, width, height, nullptr, nullptr,
                              instance, CreationParameter());
  if (window_ == nullptr) return;

  font_.reset(::CreateFontW(-scale(11), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, L"Verdana"));
  // The message and the progress dots stay centred together where the message alone would be.
  SIZE message_size{};
  SIZE progress_size{};
  {
    const widgets::ScreenDc dc;
    const widgets::Selection font(dc.get(), font_.get());
    ::GetTextExtentPoint32W(dc.get(), message.c_str(), static_cast<int>(message.size()),
                            &message_size);
    ::GetTextExtentPoint32W(dc.get(), kProgressCycle[0].c_str(), 7, &progress_size);
  }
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
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  ::SetTimer(window_, kProgressTimer, 250, nullptr);
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_);
  YieldToWindows();
}

ProgressWindow::~ProgressWindow() {
  if (window_ != nullptr) {
    ::KillTimer(window_, kProgressTimer);
    ::DestroyWindow(window_);
  }
}

}  // namespace kelvo
