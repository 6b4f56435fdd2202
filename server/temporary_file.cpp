/*
 * Keeps a temporary file on disk only as long as its object has not committed it. The constructor
 * creates and opens the file, the caller writes through Path, and Commit moves it; without a
 * successful Commit the destructor deletes it.
 */
#include "server/temporary_file.h"

#include "base/files/file_deletion.h"
#include "base/files/file_move.h"
#include "base/files/file_retry.h"
#include "base/files/temp_file_location.h"

namespace {

void RemoveQuietly(const FileLocation& location) noexcept {
  try {
    WindowsPlatform::RemoveFile(location);
  } catch (...) {
  }
}

}  // namespace

TemporaryFile::TemporaryFile(const FileLocation& target, const UTextRange<UTF8>& prefix) {
  WindowsPlatform::MakeTempFileLocationNear(location_, target, prefix);
  try {
    path_.OpenForWriting(location_, WindowsPlatform::FileCreation::Private);
  } catch (...) {
    // The name was taken by creating the file: give it back.
    RemoveQuietly(location_);
    // The destructor does not run for an object whose constructor throws, so the removal has to
    // happen here.
    throw;
  }
}

TemporaryFile::~TemporaryFile() {
  if (committed_) return;
  committed_ = true;
  try {
    path_.Close();
  } catch (...) {
  }
  RemoveQuietly(location_);
}

void TemporaryFile::Commit(const FileLocation& destination) {
  if (path_.IsOpen()) {
    path_.Flush();
    path_.Close();
  }
  FileRetryLog quiet;
  WindowsPlatform::ForceMoveFile(location_, destination, quiet);
  // Set only after the move succeeded; if it throws, the destructor still removes the file.
  committed_ = true;
}
