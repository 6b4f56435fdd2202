#include "crypto/masthead/masthead_reader.h"

int MastheadFipsLevel(const FileLocation& /*masthead*/) { return 0; }

bool MastheadRequiresFips(const FileLocation& /*masthead*/) { return false; }

void ReadMastheadCharsets(const FileLocation& /*masthead*/, std::string& reportCharset,
                          std::string& ktdCharset) {
  reportCharset.clear();
  ktdCharset.clear();
}

std::string VerifiedMastheadKtdCharset(const FileLocation& /*masthead*/) { return std::string(); }
