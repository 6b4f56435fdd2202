// Creating directories: one directory, one that may already be there, and a
// whole tree. Every failure is a FileIOError.
//
// The security says who may use a directory created here: the default for
// directories the user asks for, SecurityAttributesRef::OwnerOnly() for the
// program's own (see security_attributes_ref.h).
#pragma once

#include "base/files/file_location.h"
#include "base/files/security_attributes_ref.h"

namespace WindowsPlatform {

// Creates the directory; its parent must exist. Throws DirectoryExists (no
// path, code 0) when something is already at the location, and
// DirectoryCreateFailed (the location, the code) for any other failure.
void CreateDirectory(const FileLocation& location, const SecurityAttributesRef& security);

// CreateDirectory; throws EmptyFileLocationError for the empty location.
void CreateNewDirectory(const FileLocation& location, const SecurityAttributesRef& security);

// Makes sure a directory is at the location: creates that one directory
// when nothing is there (its parent must exist), accepts an existing one,
// also one that another thread or process creates at the same moment.
// Throws DirectoryNotFoundError (the location, code 0) for the empty
// location and when a file is there, and the error of the file-system table
// (file_error_mapping.h) when the creation fails.
void EnsureDirectory(const FileLocation& location, const SecurityAttributesRef& security);

// EnsureDirectory; throws EmptyFileLocationError for the empty location.
void EnsureDirectoryChecked(const FileLocation& location, const SecurityAttributesRef& security);

// Creates the directory and every missing ancestor, each with the given
// security; an existing directory is accepted. Throws FileFoundError (the
// location, ERROR_DIRECTORY 267) when a file stands at the location or at an
// ancestor,
// EmptyFileLocationError for the empty location, and InvalidFileLocation
// for a missing relative location of one component, which has no parent to
// start from. Ancestors made before a failure stay.
void CreateDirectoryTree(const FileLocation& location,
                         const SecurityAttributesRef& security = SecurityAttributesRef());

}  // namespace WindowsPlatform
