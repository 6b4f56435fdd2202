// Verifies one masthead file as the program's start-up verifies the agent's:
// OpenSSL set up without FIPS, then the masthead read from its file with its
// signature checked for the site kinds of mask 6. Exits 0 when it verifies,
// else 1 with the reason on standard error. Built with the test PKI's roots;
// bench/masthead_vs_openssl.py times it against the openssl tool.
#include <cstdio>

#include "base/errors/current_exception_text.h"
#include "base/errors/exception_translators.h"
#include "base/files/program_directory.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/setup/crypto_setup.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_reader.h"
#include "win32/process_start.h"

int main(int argc, char** argv) {
  win32::PrepareProcess();
  if (argc != 2) {
    std::fputs("usage: verify_masthead FILE\n", stderr);
    return 2;
  }
  try {
    RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
    const FileLocation programDirectory = WindowsPlatform::ProgramDirectory();
    SetUpCrypto(0, &programDirectory, true);
    Masthead masthead;
    ReadMastheadFromFile(masthead, FileLocation(UTextRange<UTF8>(argv[1])), 6);
  } catch (...) {
    const CopiedUString<UTF8> text = CurrentExceptionText();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.Length()), text.begin());
    return 1;
  }
  return 0;
}
