/*
 * Adds a test certificate to the local machine's trusted root store for the life of the object. It
 * removes the certificate again only if this object added it, so a certificate that was already
 * present stays in place.
 */
#include "tests/support/trusted_root.h"

#include <windows.h>
#include <wincrypt.h>

#include "tests/support/saved_file.h"

namespace kelvo::test {

namespace {

HCERTSTORE OpenMachineRoots() {
  return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE,
                         L"ROOT");
}

const BYTE* Bytes(const std::string& der) { return reinterpret_cast<const BYTE*>(der.data()); }

PCCERT_CONTEXT Find(HCERTSTORE store, const std::string& der) {
  // The DER bytes become a temporary context only so that a matching existing certificate can be
  // searched for; the context is then freed.
  PCCERT_CONTEXT cert =
      ::CertCreateCertificateContext(X509_ASN_ENCODING, Bytes(der), static_cast<DWORD>(der.size()));
  if (!cert) return nullptr;
  PCCERT_CONTEXT found =
      ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, cert, nullptr);
  ::CertFreeCertificateContext(cert);
  return found;
}

}  // namespace

TrustedTestRoot::TrustedTestRoot(const std::wstring& certificate_path)
    : der_(ReadAllBytes(certificate_path).value_or(std::string())) {
  // An unreadable or empty certificate file leaves the store untouched.
  if (der_.empty()) return;
  const HCERTSTORE store = OpenMachineRoots();
  if (!store) return;
  if (PCCERT_CONTEXT existing = Find(store, der_)) {
    ::CertFreeCertificateContext(existing);
    installed_ = true;
  } else {
    installed_ = added_ = ::CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, Bytes(der_), static_cast<DWORD>(der_.size()), CERT_STORE_ADD_NEW,
        nullptr);
  }
  ::CertCloseStore(store, 0);  // the registry store is written when it is closed
}

TrustedTestRoot::~TrustedTestRoot() {
  if (!added_) return;
  const HCERTSTORE store = OpenMachineRoots();
  if (!store) return;
  // CertDeleteCertificateFromStore also frees the context it is given.
  if (PCCERT_CONTEXT cert = Find(store, der_)) ::CertDeleteCertificateFromStore(cert);
  ::CertCloseStore(store, 0);
}

}  // namespace kelvo::test
