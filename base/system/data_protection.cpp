/*
 * Wraps the system's data-protection calls so that callers pass spans, receive byte vectors and
 * see failures as exceptions. Inputs become blobs that borrow the caller's bytes; the output block
 * gets an owner before anything can throw and is then copied out. UnprotectData builds on
 * TryUnprotectData, while ProtectData and RequireOwnProtectionKeyPlace share the translation of
 * key-place failures.
 */
#include "base/system/data_protection.h"

#include <limits>

#include <string>
#include <string_view>

#include "base/errors/local_memory.h"
#include "base/errors/windows_error.h"
#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "base/files/own_place.h"
#include "win32/data_protection_key.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/secure_zero_memory.h"

namespace Windows {
namespace {

// A DATA_BLOB over the bytes; size 0 for an empty range.
win32::DATA_BLOB BlobOf(std::span<const std::uint8_t> bytes) {
  // The blob's length is a 32-bit DWORD: 4294967295 bytes still fit, but one more would become 0
  // in the cast below.
  if (bytes.size() > std::numeric_limits<win32::DWORD>::max()) {
    throw Error(win32::ERROR_ARITHMETIC_OVERFLOW);
  }
  return win32::DATA_BLOB{static_cast<win32::DWORD>(bytes.size()),
                          bytes.empty() ? nullptr : const_cast<std::uint8_t*>(bytes.data())};
}

// When making or reading the key failed at a folder or file of its own, the
// failure names that place and says why, as a file error.
void ThrowKeyPlaceFailure(win32::DWORD code) {
  const win32::ProtectionKeyFailure& failure = win32::LastProtectionKeyFailure();
  // Without a recorded path this returns normally, so callers follow it with their own check of
  // the code.
  if (failure.path.empty() || code == win32::ERROR_SUCCESS) return;
  const FileLocation place(UTextRange<UTF8>(std::string_view(failure.path)));
  if (failure.place.fault != win32::PlaceFault::None) {
    throw WindowsPlatform::RefusedPlace(failure.place);
  }
  if (failure.modeRefused) throw DirectoryModeRefused(place, code, failure.mode);
  if (!failure.invalid.empty()) {
    throw FileIOError(place, code, UTextRange<UTF8>(std::string_view(failure.invalid)));
  }
  WindowsPlatform::ThrowFileSystemError(place, code);
}

}  // namespace

std::vector<std::uint8_t> ProtectData(std::span<const std::uint8_t> data,
                                      const win32::WCHAR* description,
                                      std::span<const std::uint8_t> entropy,
                                      win32::CRYPTPROTECT_PROMPTSTRUCT* prompt,
                                      win32::DWORD flags) {
  const win32::DATA_BLOB in = BlobOf(data);
  const win32::DATA_BLOB extra = BlobOf(entropy);
  win32::DATA_BLOB out{0, nullptr};
  const win32::BOOL done =
      win32::CryptProtectData(&in, description, &extra, nullptr, prompt, flags, &out);
  // Owned before the checks and the copy, so the block is released even when the vector cannot be
  // allocated.
  LocalMemory owner(done ? out.pbData : nullptr);
  if (!done) ThrowKeyPlaceFailure(win32::GetLastError());
  CheckResult(done);
  return std::vector<std::uint8_t>(out.pbData, out.pbData + (out.pbData ? out.cbData : 0));
}

bool TryUnprotectData(std::span<const std::uint8_t> data, std::span<const std::uint8_t> entropy,
                      win32::CRYPTPROTECT_PROMPTSTRUCT* prompt, win32::DWORD flags,
                      std::vector<std::uint8_t>& clear) {
  const win32::DATA_BLOB in = BlobOf(data);
  const win32::DATA_BLOB extra = BlobOf(entropy);
  win32::DATA_BLOB out{0, nullptr};
  win32::LPWSTR description = nullptr;
  const win32::BOOL done =
      win32::CryptUnprotectData(&in, &description, &extra, nullptr, prompt, flags, &out);
  // The description is not handed to the caller, but it is a separate block and needs its own
  // owner.
  LocalMemory descriptionOwner(done ? description : nullptr);
  LocalMemory owner(done ? out.pbData : nullptr);
  // This one code is an answer rather than a failure; it returns before clear is touched.
  if (!done && win32::GetLastError() == win32::ERROR_INVALID_DATA) return false;
  CheckResult(done);
  // The clear bytes leave only in the caller's vector: the system's block is
  // wiped before LocalFree hands it back to the heap.
  struct Wipe {
    win32::DATA_BLOB& blob;
    ~Wipe() {
      if (blob.pbData != nullptr) win32::SecureZeroMemory(blob.pbData, blob.cbData);
    }
  } wipe{out};
  // wipe was declared after owner and so is destroyed first: the zeros are written while the block
  // still exists, also when this assign throws.
  clear.assign(out.pbData, out.pbData + (out.pbData ? out.cbData : 0));
  return true;
}

std::vector<std::uint8_t> UnprotectData(std::span<const std::uint8_t> data,
                                        std::span<const std::uint8_t> entropy,
                                        win32::CRYPTPROTECT_PROMPTSTRUCT* prompt,
                                        win32::DWORD flags) {
  std::vector<std::uint8_t> clear;
  if (!TryUnprotectData(data, entropy, prompt, flags, clear)) {
    // False stands for this code alone, so it can be named here without asking for the last error
    // again.
    ThrowIfError(win32::ERROR_INVALID_DATA);
  }
  return clear;
}

void RequireOwnProtectionKeyPlace() {
  const win32::DWORD code = win32::JudgeUserProtectionKeyPlace();
  // Goes first so that a failure with a known path names the place; the bare code below is the
  // fallback.
  ThrowKeyPlaceFailure(code);
  if (code != win32::ERROR_SUCCESS) throw Error(code);
}

// Covers size() bytes, not the capacity, and keeps the length, so wipe before shrinking or
// clearing the vector.
void WipeBytes(std::vector<std::uint8_t>& bytes) noexcept {
  win32::SecureZeroMemory(bytes.data(), bytes.size());
}

}  // namespace Windows
