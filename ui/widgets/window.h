#pragma once
// The one window procedure of the program's own windows, and their modal message loop.
//
// A window object derives from WindowBase, registers its class with WindowBase::Procedure and
// passes CreationParameter() to CreateWindowExW: the procedure binds the object to its window at
// WM_NCCREATE (window_ is set from then on) and routes every message to HandleMessage; after
// WM_NCDESTROY nothing more is routed. The object must outlive its window.

#include <windows.h>

#include <functional>
#include <optional>

namespace kelvo::widgets {

class WindowBase {
 public:
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  WindowBase() = default;
  // Unbinds a window that still exists; destroying it is the derived window's task.
  ~WindowBase();

  void* CreationParameter() { return this; }
  // Every message of the bound window; the default passes it to DefWindowProcW.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
};

// What a modal loop does with a request to end the program (WM_QUIT) that comes while it runs.
enum class QuitDuringModal {
  EndsTheLoop,     // the loop ends and the request is posted again for the outer loop
  WaitsForAnswer,  // the loop goes on until done; the request is returned to be posted later
};

// Runs the messages of the thread, with `dialog`'s keyboard handling, until `done()` is true.
// Returns the exit code of a held request to end the program (QuitDuringModal::WaitsForAnswer).
std::optional<WPARAM> RunModalLoop(HWND dialog, const std::function<bool()>& done,
                                   QuitDuringModal quit);

}  // namespace kelvo::widgets
