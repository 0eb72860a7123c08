#include "platform/authenticode.h"

#include <windows.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>
#include <mscat.h>

#include <vector>

#include "platform/handles.h"

namespace kelvo {

namespace {

struct ChainEngineCloser {
  void operator()(HCERTCHAINENGINE engine) const { ::CertFreeCertificateChainEngine(engine); }
};
struct StoreCloser { void operator()(HCERTSTORE store) const { ::CertCloseStore(store, 0); } };
struct ChainCloser {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { ::CertFreeCertificateChain(chain); }
};
struct CatAdminCloser { void operator()(HCATADMIN admin) const { ::CryptCATAdminReleaseContext(admin, 0); } };
using UniqueChainEngine = UniqueResource<HCERTCHAINENGINE, nullptr, ChainEngineCloser>;
using UniqueCertStore = UniqueResource<HCERTSTORE, nullptr, StoreCloser>;
using UniqueChain = UniqueResource<PCCERT_CHAIN_CONTEXT, nullptr, ChainCloser>;
using UniqueCatAdmin = UniqueResource<HCATADMIN, nullptr, CatAdminCloser>;

// A catalog found for a hash, released through the administrator context that found it.
class CatalogHandle {
 public:
  CatalogHandle(HCATADMIN admin, HCATINFO catalog) : admin_(admin), catalog_(catalog) {}
  CatalogHandle(const CatalogHandle&) = delete;
  CatalogHandle& operator=(const CatalogHandle&) = delete;
  ~CatalogHandle() {
    if (catalog_) ::CryptCATAdminReleaseCatalogContext(admin_, catalog_, 0);
  }
  HCATINFO get() const { return catalog_; }

 private:
  HCATADMIN admin_;
  HCATINFO catalog_;
};

std::wstring NameAttribute(PCCERT_CONTEXT cert, const char* oid) {
  wchar_t buffer[512] = {};
  const DWORD got = ::CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0,
                                         const_cast<char*>(oid), buffer, ARRAYSIZE(buffer));
  return got > 1 ? std::wstring(buffer) : std::wstring();
}

// WinVerifyTrust on Windows already insists on a chain to a trusted root; not every
// implementation of it does (Wine's accepts a chain that ends nowhere). So the signer's chain is
// built once more here, as of the time the signature was verified for, for code signing, and
// must be complete and free of every error except the revocation state, which is not checked
// at logon. A chain engine of its own reads the trusted roots as they are now, not as a
// long-lived engine saw them earlier in the process.
bool ChainEndsInTrustedRoot(CRYPT_PROVIDER_DATA* provider, CRYPT_PROVIDER_SGNR* signer,
                            PCCERT_CONTEXT cert) {
  CERT_CHAIN_ENGINE_CONFIG config{};
  config.cbSize = sizeof config;
  UniqueChainEngine engine;
  if (!::CertCreateCertificateChainEngine(&config, engine.put()) || !engine) return false;

  // The certificates that came with the signature may complete the chain.
  const UniqueCertStore extra(::CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (extra) {
    ::CertAddStoreToCollection(extra.get(), cert->hCertStore, 0, 0);
    for (DWORD i = 0; i < provider->chStores; ++i) {
      ::CertAddStoreToCollection(extra.get(), provider->pahStores[i], 0, 0);
    }
  }

  LPSTR code_signing[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = code_signing;
  FILETIME when = signer->sftVerifyAsOf;

  UniqueChain chain;
  if (!::CertGetCertificateChain(engine.get(), cert, &when, extra.get(), &para, 0, nullptr,
                                 chain.put()) ||
      !chain) {
    return false;
  }
  const DWORD errors = chain.get()->TrustStatus.dwErrorStatus &
                       ~(CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION);
  return errors == 0;
}

// Runs WinVerifyTrust on `data` (state kept), reads the signer of a valid signature, and
// closes the state again on every path. `status` receives the trust provider's answer.
std::optional<SignerIdentity> VerifyAndReadSigner(WINTRUST_DATA& data, LONG& status) {
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  const HWND no_ui = static_cast<HWND>(INVALID_HANDLE_VALUE);

  status = ::WinVerifyTrust(no_ui, &action, &data);
  std::optional<SignerIdentity> identity;
  if (status == ERROR_SUCCESS && data.hWVTStateData != nullptr) {
    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (cert && cert->pCert && ChainEndsInTrustedRoot(provider, signer, cert->pCert)) {
      identity = SignerIdentity{NameAttribute(cert->pCert, szOID_ORGANIZATION_NAME),
                                NameAttribute(cert->pCert, szOID_COMMON_NAME)};
    }
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  ::WinVerifyTrust(no_ui, &action, &data);
  return identity;
}

std::optional<SignerIdentity> VerifyEmbedded(const std::wstring& path, HANDLE file,
                                             LONG& status) {
  WINTRUST_FILE_INFO info{};
  info.cbStruct = sizeof info;
  info.pcwszFilePath = path.c_str();
  info.hFile = file;
  WINTRUST_DATA data{};
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &info;
  return VerifyAndReadSigner(data, status);
}

// WINTRUST_CATALOG_INFO as Windows 8 extended it: the catalog administrator context that tells
// the provider which hash algorithm the member tag was computed with. Older headers (and
// systems) know only the shorter form, which is the same structure without the last member.
struct CatalogInfoWithAdmin {
  WINTRUST_CATALOG_INFO info;
  HCATADMIN admin;
};

using AcquireContext2Fn = BOOL(WINAPI*)(HCATADMIN*, const GUID*, const WCHAR*,
                                        const CERT_STRONG_SIGN_PARA*, DWORD);
using CalcHash2Fn = BOOL(WINAPI*)(HCATADMIN, HANDLE, DWORD*, BYTE*, DWORD);

// The two hash algorithms of catalogs: SHA-256 catalogs where the system offers them (Windows 8
// on, through the "2" functions), and SHA-1 ones everywhere.
class CatalogHashing {
 public:
  CatalogHashing() {
    const HMODULE wintrust = ::GetModuleHandleW(L"wintrust.dll");
    if (wintrust == nullptr) return;
    acquire2_ = reinterpret_cast<AcquireContext2Fn>(
        reinterpret_cast<void*>(::GetProcAddress(wintrust, "CryptCATAdminAcquireContext2")));
    calc2_ = reinterpret_cast<CalcHash2Fn>(reinterpret_cast<void*>(
        ::GetProcAddress(wintrust, "CryptCATAdminCalcHashFromFileHandle2")));
  }
  bool OffersSha256() const { return acquire2_ != nullptr && calc2_ != nullptr; }

  // The catalog administrator for driver-style verification with the algorithm.
  UniqueCatAdmin Acquire(bool sha256) const {
    GUID driver_action = DRIVER_ACTION_VERIFY;
    UniqueCatAdmin admin;
    const BOOL acquired =
        sha256 ? acquire2_(admin.put(), &driver_action, BCRYPT_SHA256_ALGORITHM, nullptr, 0)
               : ::CryptCATAdminAcquireContext(admin.put(), &driver_action, 0);
    if (!acquired) admin.reset();
    return admin;
  }

  // The file's hash as the catalogs of `admin` record it, or nothing.
  std::vector<BYTE> Hash(HCATADMIN admin, HANDLE file, bool sha256) const {
    DWORD size = 0;
    const auto calc = [&](BYTE* out) {
      ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
      return sha256 ? calc2_(admin, file, &size, out, 0)
                    : ::CryptCATAdminCalcHashFromFileHandle(file, &size, out, 0);
    };
    calc(nullptr);
    if (size == 0 || size > 64) return {};
    std::vector<BYTE> hash(size);
    if (!calc(hash.data())) return {};
    return hash;
  }

 private:
  AcquireContext2Fn acquire2_ = nullptr;
  CalcHash2Fn calc2_ = nullptr;
};

// The catalog's own signature verified for the file as its member, the member tag being the
// hash in upper-case hexadecimal.
std::optional<SignerIdentity> VerifyAsCatalogMember(const std::wstring& path, HANDLE file,
                                                    HCATADMIN admin, bool sha256,
                                                    std::vector<BYTE>& hash) {
  const CatalogHandle catalog(
      admin, ::CryptCATAdminEnumCatalogFromHash(admin, hash.data(),
                                                static_cast<DWORD>(hash.size()), 0, nullptr));
  if (!catalog.get()) return std::nullopt;
  CATALOG_INFO catalog_info{};
  catalog_info.cbStruct = sizeof catalog_info;
  if (!::CryptCATCatalogInfoFromContext(catalog.get(), &catalog_info, 0)) return std::nullopt;

  std::wstring tag;
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  for (const BYTE b : hash) {
    tag.push_back(kDigits[b >> 4]);
    tag.push_back(kDigits[b & 0x0F]);
  }
  CatalogInfoWithAdmin extended{};
  WINTRUST_CATALOG_INFO& member = extended.info;
  member.cbStruct = sha256 ? sizeof extended : sizeof member;
  member.pcwszCatalogFilePath = catalog_info.wszCatalogFile;
  member.pcwszMemberTag = tag.c_str();
  member.pcwszMemberFilePath = path.c_str();
  member.hMemberFile = file;
  member.pbCalculatedFileHash = hash.data();
  member.cbCalculatedFileHash = static_cast<DWORD>(hash.size());
  extended.admin = admin;
  WINTRUST_DATA data{};
  data.dwUnionChoice = WTD_CHOICE_CATALOG;
  data.pCatalog = &member;
  LONG status = ERROR_SUCCESS;
  return VerifyAndReadSigner(data, status);
}

// Catalog signing with one hash algorithm: the file's hash is looked up among the catalogs the
// system keeps, and the catalog's signature verified for the file.
std::optional<SignerIdentity> VerifyThroughCatalog(const std::wstring& path, HANDLE file,
                                                   const CatalogHashing& hashing, bool sha256) {
  const UniqueCatAdmin admin = hashing.Acquire(sha256);
  if (!admin) return std::nullopt;
  std::vector<BYTE> hash = hashing.Hash(admin.get(), file, sha256);
  if (hash.empty()) return std::nullopt;
  return VerifyAsCatalogMember(path, file, admin.get(), sha256, hash);
}

// SHA-256 catalogs first where the system offers them, then SHA-1 ones.
std::optional<SignerIdentity> VerifyThroughCatalogs(const std::wstring& path, HANDLE file) {
  const CatalogHashing hashing;
  if (hashing.OffersSha256()) {
    if (auto identity = VerifyThroughCatalog(path, file, hashing, true)) return identity;
  }
  return VerifyThroughCatalog(path, file, hashing, false);
}

}  // namespace

std::optional<SignerIdentity> VerifiedSigner(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  // Others may read the file meanwhile, but nobody may change it while it is checked.
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;

  LONG status = ERROR_SUCCESS;
  if (auto identity = VerifyEmbedded(path, file.get(), status)) return identity;
  // Only a file without any signature of its own may be vouched for by a catalog; a file whose
  // own signature is bad stays untrusted.
  if (status != TRUST_E_NOSIGNATURE && status != TRUST_E_SUBJECT_FORM_UNKNOWN &&
      status != TRUST_E_PROVIDER_UNKNOWN) {
    return std::nullopt;
  }
  return VerifyThroughCatalogs(path, file.get());
}

}  // namespace kelvo
