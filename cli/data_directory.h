// The program's data directory (session cache, trust files) and the desktop
// console's, from which a login may import stored trust.
#pragma once

#include "base/files/file_location.h"

// The process-wide data directory, computed by FindCLIDataDirectory on first
// use and kept until exit; when computing it throws, the next use tries
// again.
const FileLocation& CLIDataDirectory();

// OXL_DATADIR when it names something that exists (a directory or a file),
// taken as it is. Otherwise the local application-data folder joined with
// "Quillon" and "CLI", created with every missing parent, for the user alone.
// Either is used only when it is the user's own place
// (WindowsPlatform::RequireOwnPlace: the folder OXL_DATADIR names and the
// local application-data folder, with the folders on the way to them, are
// the folders above the program's own). Throws CLIError (exit code -1) when
// OXL_DATADIR is set to a path that is not UTF-8 (never taken as unset), or
// the user has no home to find the folder in, Windows::Error when it cannot
// be named otherwise, UnsafeFileError for a place of another user, and the
// file errors of creating it.
FileLocation FindCLIDataDirectory();

// Throws UnsafeFileError unless the file in the data directory (the
// session cache) is the user's own, as RequireOwnPlace judges it.
void RequireOwnDataFile(const FileLocation& file);

// The local application-data folder joined with "Quillon" and "Tessary
// Console", neither created nor checked; false when the user has no home to
// find it in, for the console's folder is then taken as absent. Throws
// Windows::Error when the folder cannot be named for another reason.
bool FindConsoleDataDirectory(FileLocation& directory);
