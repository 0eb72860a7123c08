#pragma once
// Small owners for Win32 handles, so that every handle is released on every path.

#include <windows.h>

#include <utility>

namespace kelvo {

// One owner for every kind of handle: `Closer` releases it. A closer whose API reports failure
// with a second "none" (INVALID_HANDLE_VALUE for files) says so with a static IsNone, and such a
// value is held as `Invalid`.
template <typename T, T Invalid, typename Closer>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(T value) : value_(Normal(value)) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueResource() { reset(); }

  T get() const { return value_; }
  explicit operator bool() const { return value_ != Invalid; }
  T* put() {
    reset();
    return &value_;
  }
  T release() { return std::exchange(value_, Invalid); }
  void reset(T value = Invalid) {
    if (value_ != Invalid) Closer{}(value_);
    value_ = Normal(value);
  }

 private:
  static T Normal(T value) {
    if constexpr (requires { Closer::IsNone(value); }) {
      if (Closer::IsNone(value)) return Invalid;
    }
    return value;
  }

  T value_ = Invalid;
};

struct HandleCloser { void operator()(HANDLE h) const { ::CloseHandle(h); } };
struct KeyCloser { void operator()(HKEY k) const { ::RegCloseKey(k); } };
struct IconCloser { void operator()(HICON i) const { ::DestroyIcon(i); } };
struct GdiCloser { void operator()(HGDIOBJ o) const { ::DeleteObject(o); } };
struct ModuleCloser { void operator()(HMODULE m) const { ::FreeLibrary(m); } };

// Handles whose "none" is NULL (events, mutexes, processes, threads).
using UniqueHandle = UniqueResource<HANDLE, nullptr, HandleCloser>;
// Handles whose "none" is INVALID_HANDLE_VALUE (files, snapshots) or NULL.
struct FileCloser {
  void operator()(HANDLE h) const { ::CloseHandle(h); }
  static bool IsNone(HANDLE h) { return h == INVALID_HANDLE_VALUE; }
};
using UniqueFileHandle = UniqueResource<HANDLE, nullptr, FileCloser>;
// Searches opened by FindFirstFile.
struct FindCloser {
  void operator()(HANDLE h) const { ::FindClose(h); }
  static bool IsNone(HANDLE h) { return h == INVALID_HANDLE_VALUE; }
};
using UniqueFindHandle = UniqueResource<HANDLE, nullptr, FindCloser>;
using UniqueHkey = UniqueResource<HKEY, nullptr, KeyCloser>;
using UniqueHicon = UniqueResource<HICON, nullptr, IconCloser>;
using UniqueGdiObject = UniqueResource<HGDIOBJ, nullptr, GdiCloser>;
using UniqueModule = UniqueResource<HMODULE, nullptr, ModuleCloser>;

// Initialises COM for the calling thread for the owner's lifetime.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() { if (ok_) ::CoUninitialize(); }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// A COM interface pointer released at the end of its scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { if (p_) p_->Release(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** put() {
    if (p_) p_->Release();
    p_ = nullptr;
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A BSTR freed at the end of its scope.
struct BstrCloser { void operator()(BSTR b) const { ::SysFreeString(b); } };
using UniqueBstr = UniqueResource<BSTR, nullptr, BstrCloser>;

// A VARIANT cleared at the end of its scope.
class UniqueVariant {
 public:
  UniqueVariant() { ::VariantInit(&value_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;
  UniqueVariant(UniqueVariant&& other) noexcept : value_(other.value_) {
    ::VariantInit(&other.value_);
  }
  UniqueVariant& operator=(UniqueVariant&&) = delete;
  ~UniqueVariant() { ::VariantClear(&value_); }
  VARIANT* get() { return &value_; }
  const VARIANT& operator*() const { return value_; }

 private:
  VARIANT value_;
};

}  // namespace kelvo
