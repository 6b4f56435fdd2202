/*
 * Seals bytes into a blob that describes itself, and opens such a blob again. Both directions
 * check their parameters, load the scope's key into a holder that wipes it, feed the header and
 * then the entropy as authenticated data, and run the text through the same cipher loop. Sealing
 * takes the scope from the flags and writes it into the header; opening takes it from there. The
 * output is set after the last step that can fail, so a failed call leaves *out untouched.
 */
#include "win32/data_protection.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "win32/data_protection_key.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/local_memory.h"

namespace win32 {
namespace {

// Blob layout: magic, version, scope, nonce | ciphertext | tag. The header
// and the entropy are the additional authenticated data, so no byte of the
// blob and no other entropy goes unnoticed.
constexpr BYTE kMagic[4] = {'O', 'X', 'D', 'P'};
constexpr BYTE kVersion = 1;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// 4 + 2 + 12 = 18 bytes, the 2 being version and scope. With the 16-byte tag the overhead is 34,
// so a 10-byte input gives a 44-byte blob with the ciphertext at 18 and the tag at 28.
constexpr std::size_t kHeaderSize = sizeof kMagic + 2 + kNonceSize;
constexpr std::size_t kOverhead = kHeaderSize + kTagSize;

constexpr DWORD kProtectFlags = CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE |
                                CRYPTPROTECT_AUDIT | CRYPTPROTECT_VERIFY_PROTECTION;
// CRYPTPROTECT_AUDIT is left out, so opening refuses it with ERROR_INVALID_PARAMETER although
// sealing accepts it.
constexpr DWORD kUnprotectFlags =
    CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_VERIFY_PROTECTION;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The scope's key, wiped when it goes out of use.
struct ScopedKey {
  ProtectionKey bytes{};
  // A plain memset on a dying object may be optimized away. Being in the destructor, the wipe
  // covers the early returns too.
  ~ScopedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

bool ValidBlob(const DATA_BLOB* blob) {
  return blob == nullptr || blob->cbData == 0 || blob->pbData != nullptr;
}

// 0 when the common parameters are sound, else the error to report.
DWORD CheckParameters(const DATA_BLOB* in, const DATA_BLOB* entropy, void* reserved,
                      const CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DWORD allowedFlags,
                      const DATA_BLOB* out) {
  if (in == nullptr || out == nullptr || reserved != nullptr || !ValidBlob(in) ||
      !ValidBlob(entropy) || (flags & ~allowedFlags) != 0) {
    return ERROR_INVALID_PARAMETER;
  }
  if (prompt != nullptr) {
    if (prompt->cbSize != sizeof(CRYPTPROTECT_PROMPTSTRUCT)) return ERROR_INVALID_PARAMETER;
    if ((prompt->dwPromptFlags & (CRYPTPROTECT_PROMPT_ON_PROTECT |
                                  CRYPTPROTECT_PROMPT_ON_UNPROTECT)) != 0) {
      return ERROR_NOT_SUPPORTED;
    }
  }
  return ERROR_SUCCESS;
}

bool AddAuthenticatedData(EVP_CIPHER_CTX* context, const BYTE* header,
                          const DATA_BLOB* entropy) {
  int length = 0;
  // A null output makes OpenSSL take the bytes as authenticated data. They must go in before the
  // text, and in the same order for opening as for sealing, or the tag does not match.
  if (EVP_CipherUpdate(context, nullptr, &length, header, static_cast<int>(kHeaderSize)) != 1) {
    return false;
  }
  // Null and empty entropy count as the same, so a blob sealed with one opens with the other.
  if (entropy == nullptr || entropy->cbData == 0) return true;
  // Large entropy goes in pieces that fit OpenSSL's int lengths.
  const BYTE* data = entropy->pbData;
  std::size_t left = entropy->cbData;
  while (left > 0) {
    const int piece = static_cast<int>(std::min<std::size_t>(left, 1u << 30));
    if (EVP_CipherUpdate(context, nullptr, &length, data, piece) != 1) return false;
    data += piece;
    left -= static_cast<std::size_t>(piece);
  }
  return true;
}

// Runs the cipher over size bytes from input into output, in pieces that fit
// OpenSSL's int lengths. GCM writes as much as it reads.
bool CipherAll(EVP_CIPHER_CTX* context, const BYTE* input, std::size_t size, BYTE* output) {
  // An empty input skips the loop, so its pointer, which may be null, is not used.
  while (size > 0) {
    const int piece = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    int written = 0;
    if (EVP_CipherUpdate(context, output, &written, input, piece) != 1 || written != piece) {
      return false;
    }
    input += piece;
    output += piece;
    size -= static_cast<std::size_t>(piece);
  }
  return true;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace

BOOL CryptProtectData(const DATA_BLOB* in, LPCWSTR /*description*/, const DATA_BLOB* entropy,
                      void* reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                      DATA_BLOB* out) noexcept {
  if (const DWORD error =
          CheckParameters(in, entropy, reserved, prompt, flags, kProtectFlags, out)) {
    return Fail(error);
  }
  const std::size_t total = std::size_t{in->cbData} + kOverhead;
  // Above 4294967261 input bytes the blob's length would no longer fit cbData.
  if (total > std::numeric_limits<DWORD>::max()) return Fail(ERROR_NOT_ENOUGH_MEMORY);

  const ProtectionScope scope = (flags & CRYPTPROTECT_LOCAL_MACHINE) != 0
                                    ? ProtectionScope::Machine
                                    : ProtectionScope::User;
  ScopedKey key;
  if (const DWORD error = LoadProtectionKey(scope, true, key.bytes)) return Fail(error);

  BYTE* blob = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, total));
  if (blob == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(blob, kMagic, sizeof kMagic);
  blob[sizeof kMagic] = kVersion;
  blob[sizeof kMagic + 1] = static_cast<BYTE>(scope);
  BYTE* nonce = blob + sizeof kMagic + 2;
  BYTE* cipherText = blob + kHeaderSize;
  BYTE* tag = cipherText + in->cbData;

  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  // The chain stops at the first failure, and its order matters: the nonce is in the blob before
  // the header is authenticated, and the nonce length is set before the key and nonce are given.
  // The tag can be read only after the final call, which writes no bytes in GCM, hence the test
  // for length 0.
  const bool sealed =
      context != nullptr && RAND_bytes(nonce, static_cast<int>(kNonceSize)) == 1 &&
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize),
                          nullptr) == 1 &&
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
      AddAuthenticatedData(context.get(), blob, entropy) &&
      CipherAll(context.get(), in->pbData, in->cbData, cipherText) &&
      EVP_EncryptFinal_ex(context.get(), tag, &length) == 1 && length == 0 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          tag) == 1;
  if (!sealed) {
    LocalFree(blob);
    return Fail(ERROR_INVALID_DATA);
  }
  out->cbData = static_cast<DWORD>(total);
  out->pbData = blob;
  return TRUE;
}

BOOL CryptUnprotectData(const DATA_BLOB* in, LPWSTR* description, const DATA_BLOB* entropy,
                        void* reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                        DATA_BLOB* out) noexcept {
  if (const DWORD error =
          CheckParameters(in, entropy, reserved, prompt, flags, kUnprotectFlags, out)) {
    return Fail(error);
  }
  const BYTE* blob = in->pbData;
  // The length test comes first, so the header bytes are there to read and the subtraction below
  // cannot wrap. A blob of exactly 34 bytes holds an empty text.
  if (in->cbData < kOverhead || std::memcmp(blob, kMagic, sizeof kMagic) != 0 ||
      blob[sizeof kMagic] != kVersion) {
    return Fail(ERROR_INVALID_DATA);
  }
  const BYTE scopeByte = blob[sizeof kMagic + 1];
  // The byte is not authenticated yet, so it is limited to the two known scopes before it picks a
  // key. One altered to the other scope fails later, at the key or at the tag.
  if (scopeByte != static_cast<BYTE>(ProtectionScope::User) &&
      scopeByte != static_cast<BYTE>(ProtectionScope::Machine)) {
    return Fail(ERROR_INVALID_DATA);
  }
  ScopedKey key;
  // No key is created here: a fresh one could not open a blob sealed earlier.
  if (const DWORD error =
          LoadProtectionKey(static_cast<ProtectionScope>(scopeByte), false, key.bytes)) {
    return Fail(error);
  }

  const std::size_t size = in->cbData - kOverhead;
  const BYTE* nonce = blob + sizeof kMagic + 2;
  const BYTE* cipherText = blob + kHeaderSize;
  BYTE tag[kTagSize];
  // Copied because the control call takes a non-const pointer, while the blob is the caller's
  // const data.
  std::memcpy(tag, cipherText + size, kTagSize);

  BYTE* clear = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
  if (clear == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  // The decrypted bytes are unverified until the final call compares the tag, so the tag must be
  // set before it.
  const bool opened =
      context != nullptr &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize),
                          nullptr) == 1 &&
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
      AddAuthenticatedData(context.get(), blob, entropy) &&
      CipherAll(context.get(), cipherText, size, clear) &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                          tag) == 1 &&
      EVP_DecryptFinal_ex(context.get(), clear + size, &length) == 1 && length == 0;
  if (!opened) {
    // Bytes that failed authentication are never handed out.
    OPENSSL_cleanse(clear, size);
    LocalFree(clear);
    return Fail(ERROR_INVALID_DATA);
  }
  if (description != nullptr) {
    // Allocated only once the blob has opened. If this fails, the clear bytes are wiped and freed
    // as well, so the caller gets both blocks or neither.
    auto* text = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, sizeof(WCHAR)));
    if (text == nullptr) {
      OPENSSL_cleanse(clear, size);
      LocalFree(clear);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    text[0] = 0;
    *description = text;
  }
  out->cbData = static_cast<DWORD>(size);
  out->pbData = clear;
  return TRUE;
}

}  // namespace win32
