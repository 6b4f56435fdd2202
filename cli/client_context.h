// Process-wide context that main settles at start-up from what an installed
// agent leaves on the machine: the program directory and the deployment
// text encoding.
#pragma once

#include <memory>
#include <string>

#include "platform/windows/file_location.h"

// Replaces the stored program directory by a copy of the location.
void StoreProgramDirectory(const FileLocation& directory);
// The stored program directory; null before anything is stored.
const FileLocation* StoredProgramDirectory() noexcept;

// The IANA name of the deployment text encoding, in the ANSI code page. The
// location of the agent's masthead is taken over and freed; main passes
// null. Without a masthead or agent settings to decide it, the name of ICU's
// default converter.
std::string DeploymentEncodingName(std::unique_ptr<FileLocation> masthead);
