// Reading a masthead file. For now only the unverified reads that the
// start-up asks for exist, and they find nothing in any file: no FIPS
// requirement, FIPS level 0, no character sets.
#pragma once

#include <string>

#include "base/files/file_location.h"

// The FIPS level that the masthead's unverified headers ask for: 3 for
// "x-voq-require-fips-140-3-strict-cryptography", else 2 for
// "x-voq-require-fips-140-3-approved-cryptography", else 1 for
// "x-voq-require-fips-cryptography", else 0.
int MastheadFipsLevel(const FileLocation& masthead);

// Whether any of the masthead's three FIPS headers is set.
bool MastheadRequiresFips(const FileLocation& masthead);

// The values of x-voq-report-charset and x-voq-ktd-charset of an unverified
// read.
void ReadMastheadCharsets(const FileLocation& masthead, std::string& reportCharset,
                          std::string& ktdCharset);

// The x-voq-ktd-charset value of a masthead read with its signature
// verified (kind mask 6), as UTF-8 text.
std::string VerifiedMastheadKtdCharset(const FileLocation& masthead);
