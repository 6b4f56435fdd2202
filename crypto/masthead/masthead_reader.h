// Reading a masthead (a file with extension tkzp, or a text in memory) into
// a Masthead record in one streaming pass.
//
// The verified reads check the signature on the way: the outer entity must
// be multipart/signed (NotASignedMessage), its signed content a
// multipart/related entity of the masthead type or a further signature
// layer (NotAMasthead), and one signer must verify and have its chain
// accepted by the masthead signature policy for the kind mask
// (NoVerifiedSignature, NoAuthorizedSignature). Only the Operator-List part
// and the unnamed text part are read a second time, by their ranges, from
// the same open file whose signature was verified (a file cut shorter
// meanwhile fails with FileReadingLoopEndOfFileError). A record that a
// failed read left behind must not be trusted.
//
// The unverified reads take header values from a file without touching
// OpenSSL, so they work before the cryptography is set up.
#pragma once

#include <string>

#include "base/files/file_location.h"
#include "base/pipeline/data_reader.h"
#include "base/strings/utext_range.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_header_set.h"
#include "crypto/masthead/masthead_header_set_maker.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/masthead/masthead_part_locator.h"
#include "crypto/verify/pkcs7_signature_verifier.h"
#include "crypto/verify/signature_policy.h"

// Verified read of a file; replaces the masthead's operators, headers,
// ranges, verifier state and unnamed text.
void ReadMastheadFromFile(Masthead& masthead, const FileLocation& file, MastheadKindMask mask);

// The same for a text in memory.
void ReadMastheadFromMemory(Masthead& masthead, const UTextRange<UTF8>& text,
                            MastheadKindMask mask);

// The streaming verified read both use: the reader's message through the
// signed-message reader into the header-set maker and the part locator
// (both bound by the caller), then the policy applied and an accepted
// signature required.
void ReadSignedMasthead(DataReader& reader, MastheadHeaderSetMaker& headers,
                        MastheadPartLocator& parts, PKCS7SignatureVerifier& verifier,
                        SignatureAcceptancePolicy& policy);
void ReadSignedMastheadFromMemory(const UTextRange<UTF8>& text, MastheadHeaderSetMaker& headers,
                                  MastheadPartLocator& parts, PKCS7SignatureVerifier& verifier,
                                  SignatureAcceptancePolicy& policy);

// The header set of a masthead file, without any signature check.
void ReadMastheadHeaderSetUnverified(MastheadHeaderSet& headers, const FileLocation& file);

// The FIPS level that the unverified headers ask for (0 to 3, as
// MastheadHeaderSet::FipsLevel), and whether they ask for FIPS at all.
int MastheadFipsLevel(const FileLocation& file);
bool MastheadRequiresFips(const FileLocation& file);

// The values of x-voq-report-charset and x-voq-ktd-charset (each at most 256
// bytes) of an unverified read.
void ReadMastheadCharsets(const FileLocation& file, std::string& reportCharset,
                          std::string& ktdCharset);
