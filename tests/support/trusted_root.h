#pragma once
// A test root certificate in the machine's trusted root store for the life of the object.

#include <string>

namespace kelvo::test {

// Puts the certificate of the DER file `certificate_path` into the machine's trusted root store
// (its registry store, where Windows keeps the machine's roots) for the life of the object, and
// takes it out again (unless it was there before).
class TrustedTestRoot {
 public:
  explicit TrustedTestRoot(const std::wstring& certificate_path);
  ~TrustedTestRoot();
  TrustedTestRoot(const TrustedTestRoot&) = delete;
  TrustedTestRoot& operator=(const TrustedTestRoot&) = delete;
  // True while the certificate is in the store.
  bool Installed() const { return installed_; }

 private:
  std::string der_;
  bool installed_ = false;
  bool added_ = false;
};

}  // namespace kelvo::test
