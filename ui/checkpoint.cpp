/*
 * Shows a small topmost progress window while System Restore is asked, through WMI, to create a
 * restore point. frmCheckpoint's constructor registers its class, creates the window with a
 * message label and a dot label, and starts a 250 ms timer. On each tick the window procedure
 * advances the dots through a four-step cycle. The destructor stops the timer and destroys the
 * window. CreateSystemCheckpoint keeps that window alive only for the length of the request and
 * shows the main window when a checkpoint was made.
 */
#include "ui/checkpoint.h"

#include <wbemidl.h>

#include <array>

#include "platform/handles.h"
#include "platform/platform_services.h"
#include "ui/main_window.h"

namespace kelvo {
namespace {

constexpr wchar_t kCheckpointClass[] = L"TorvaneProCheckpoint";
constexpr UINT_PTR kProgressTimer = 1;

// The four 7-character frames of the dot animation; the constructor sizes the dot label by the
// first one.
const std::array<std::wstring, 4> kProgressCycle = {L". . .  ", L"  . . .", L".   . .",
                                                    L". .   ."};

// Sets a property of a method's input object; false when that fails.
bool PutArgument(IWbemClassObject* arguments, const wchar_t* name, VARIANT value) {
  // Put copies the value, so the variant, including a string made by TextVariant, is freed here
  // whether or not Put succeeded.
  const HRESULT result = arguments->Put(name, 0, &value, 0);
  ::VariantClear(&value);
  return SUCCEEDED(result);
}

VARIANT TextVariant(const wchar_t* text) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = ::SysAllocString(text);
  return v;
}

VARIANT NumberVariant(LONG number) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = number;
  return v;
}

// CreateRestorePoint("Torvane Pro System Checkpoint", 12 = MODIFY_SETTINGS,
// 100 = BEGIN_SYSTEM_CHANGE) on root\default:SystemRestore.
bool RequestRestorePoint() {
  const ComScope com;
  ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  ComPtr<IWbemLocator> locator;
  if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.put())))) {
    return false;
  }
  ComPtr<IWbemServices> services;
  BSTR name_space = ::SysAllocString(L"root\\default");
  const HRESULT connected =
      locator->ConnectServer(name_space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put());
  ::SysFreeString(name_space);
  if (FAILED(connected)) return false;
  ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                      RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

  BSTR class_name = ::SysAllocString(L"SystemRestore");
  BSTR method_name = ::SysAllocString(L"CreateRestorePoint");
  bool created = false;
  ComPtr<IWbemClassObject> restore_class;
  ComPtr<IWbemClassObject> signature;
  ComPtr<IWbemClassObject> arguments;
  ComPtr<IWbemClassObject> outcome;
  // Each step needs the one before it: the class, its input signature, an input instance, three
  // arguments, the call and its output. The first failure skips the rest and leaves created false;
  // both BSTRs are freed on every path after the chain.
  if (SUCCEEDED(services->GetObject(class_name, 0, nullptr, restore_class.put(), nullptr)) &&
      SUCCEEDED(restore_class->GetMethod(method_name, 0, signature.put(), nullptr)) && signature &&
      SUCCEEDED(signature->SpawnInstance(0, arguments.put())) &&
      PutArgument(arguments.get(), L"Description", TextVariant(L"Torvane Pro System Checkpoint")) &&
      PutArgument(arguments.get(), L"RestorePointType", NumberVariant(12)) &&
      PutArgument(arguments.get(), L"EventType", NumberVariant(100)) &&
      SUCCEEDED(services->ExecMethod(class_name, method_name, 0, nullptr, arguments.get(),
                                     outcome.put(), nullptr)) &&
      outcome) {
    // Only a ReturnValue of 0 means a checkpoint exists; no answer at all means none was made.
    VARIANT value;
    ::VariantInit(&value);
    if (SUCCEEDED(outcome->Get(L"ReturnValue", 0, &value, nullptr, nullptr)) &&
        (value.vt == VT_I4 || value.vt == VT_UI4)) {
      // lVal reads the same union storage for VT_I4 and VT_UI4, so one comparison covers both
      // types.
      created = value.lVal == 0;
    }
    ::VariantClear(&value);
  }
  ::SysFreeString(method_name);
  ::SysFreeString(class_name);
  return created;
}

}  // namespace

// Finds the text in the cycle and returns the frame after it, wrapping from the fourth back to the
// first; text outside the cycle is returned unchanged.
std::wstring frmCheckpoint::NextProgressText(const std::wstring& text) {
  for (size_t i = 0; i < kProgressCycle.size(); ++i) {
    if (text == kProgressCycle[i]) return kProgressCycle[(i + 1) % kProgressCycle.size()];
  }
  return text;
}

LRESULT CALLBACK frmCheckpoint::WindowProc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  // Only the progress timer is handled here; self stays null until the constructor stores this in
  // GWLP_USERDATA.
  if (message == WM_TIMER && wparam == kProgressTimer) {
    auto* self = reinterpret_cast<frmCheckpoint*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->progress_label_ != nullptr) {
      // 32 characters hold any 7-character frame with its terminator.
      wchar_t text[32] = {};
      ::GetWindowTextW(self->progress_label_, text, 32);
      ::SetWindowTextW(self->progress_label_, NextProgressText(text).c_str());
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

frmCheckpoint::frmCheckpoint(const std::wstring& message) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{sizeof(window_class)};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
  window_class.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
  window_class.lpszClassName = kCheckpointClass;
  ::RegisterClassExW(&window_class);

  // Sizes follow the screen's vertical DPI: at 144 dpi the 380 by 90 window becomes MulDiv(380,
  // 144, 96) = 570 by 135 pixels.
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  const auto scale = [dpi](int value) { return ::MulDiv(value, dpi, 96); };

  const int width = scale(380);
  const int height = scale(90);
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // A topmost tool window without a caption, placed at the centre of the primary screen.
  window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCheckpointClass, L"",
                              WS_POPUP | WS_BORDER, left, top, width, height, nullptr, nullptr,
                              instance, nullptr);
  // When creation fails there are no labels, font or timer, and the destructor has nothing to
  // release.
  if (window_ == nullptr) return;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  // A negative height asks for a character height of 11 scaled units rather than a cell height.
  font_ = ::CreateFontW(-scale(11), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, L"Verdana");
  // The message and the progress dots stay centred together where the message alone would be.
  const HDC dc = ::GetDC(window_);
  // Measures with the label font so the label sizes match what they draw; the old font is selected
  // back before the DC is released.
  const HGDIOBJ old_font = ::SelectObject(dc, font_);
  SIZE message_size{};
  SIZE progress_size{};
  ::GetTextExtentPoint32W(dc, message.c_str(), static_cast<int>(message.size()), &message_size);
  ::GetTextExtentPoint32W(dc, kProgressCycle[0].c_str(), 7, &progress_size);
  ::SelectObject(dc, old_font);
  ::ReleaseDC(window_, dc);
  // The message is centred, then shifted left by half the dots' width. With width 380, message 250
  // and dots 30, the message starts at 65 - 15 = 50 and the dots at 50 + 250 + 7 = 307.
  const int message_left = (width - message_size.cx) / 2 - progress_size.cx / 2;
  const int label_top = scale(38);
  message_label_ = ::CreateWindowExW(0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE,
                                     message_left, label_top, message_size.cx, message_size.cy,
                                     window_, nullptr, instance, nullptr);
  progress_label_ = ::CreateWindowExW(
      0, L"STATIC", kProgressCycle[0].c_str(), WS_CHILD | WS_VISIBLE,
      message_left + message_size.cx + scale(7), label_top, progress_size.cx + scale(4),
      progress_size.cy, window_, nullptr, instance, nullptr);
  // Both labels share one font. The timer then starts the dots, and the window is shown without
  // activation and painted at once, before the constructor returns.
  for (HWND label : {message_label_, progress_label_}) {
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  ::SetTimer(window_, kProgressTimer, 250, nullptr);
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_);
  YieldToWindows();
}

// The timer is killed before the window is destroyed, so no tick arrives for a window that is
// gone.
frmCheckpoint::~frmCheckpoint() {
  if (window_ != nullptr) {
    ::KillTimer(window_, kProgressTimer);
    ::DestroyWindow(window_);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
}

// Stores the message in state, keeps the progress window up only while the restore point is
// requested, and shows the main window only when a checkpoint was created.
bool CreateSystemCheckpoint(GuardState& state, frmMain& main_window) {
  state.CheckpointMessage = L"Creating System Restore Checkpoint";
  bool created = false;
  {
    // The block scope destroys the progress window before the main window is shown.
    const frmCheckpoint progress(state.CheckpointMessage);
    created = RequestRestorePoint();
  }
  if (created) main_window.Show();
  return created;
}

}  // namespace kelvo
