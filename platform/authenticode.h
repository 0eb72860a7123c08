#pragma once
// Authenticode: whether a file is signed, intact and signed by a certificate that chains to a
// trusted root, and who signed it.

#include <optional>
#include <string>

namespace kelvo {

// The names on the signer's certificate of a valid signature.
struct SignerIdentity {
  std::wstring organization;  // the subject's O attribute (empty when it has none)
  std::wstring common_name;   // the subject's CN attribute (empty when it has none)
};

// Verifies the file's Authenticode signature, embedded in the file or, for an unsigned file,
// through a catalog the system keeps for it. Revocation is not checked (no network at logon),
// and the signer's chain must end in a trusted root. Gives the signer of a valid signature;
// nothing for an unsigned, altered, badly signed or untrusted file, and on any failure.
std::optional<SignerIdentity> VerifiedSigner(const std::wstring& path);

}  // namespace kelvo
