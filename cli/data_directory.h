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
// Throws Windows::Error when the folder cannot be named and the file errors
// of creating it.
FileLocation FindCLIDataDirectory();

// The local application-data folder joined with "Quillon" and "Tessary
// Console"; neither created nor checked. Throws Windows::Error when the
// folder cannot be named.
FileLocation ConsoleDataDirectory();
