#include "cli/start_up.h"

#include "cli/client_context.h"
#include "cli/masthead_location.h"
#include "cli/unexpected_error.h"
#include "core/deployment_charset.h"
#include "core/initialize_icu.h"
#include "platform/win32/file_attributes.h"
#include "platform/windows/program_directory.h"

namespace {

// The deployment character set and the program directory.
void SetUpTextAndProgramDirectory() {
  InitializeICU();  // a failed start shows in every later conversion
  SetDeploymentCharset(DeploymentEncodingName(nullptr));
  StoreProgramDirectory(WindowsPlatform::ProgramDirectory());
}

// The agent's masthead, else "ActionSite.tkzp" beside the program; no
// failure of the agent lookup is reported.
FileLocation LocateAgentMasthead() {
  FileLocation location;
  try {
    location = GetMastheadLocation();
  } catch (...) {
    // No agent, or an agent without a usable storage path.
  }
  if (location.Attributes() == win32::INVALID_FILE_ATTRIBUTES) {
    location = StoredProgramDirectory()->Join(UTextRange<UTF8>("ActionSite.tkzp"));
  }
  return location;
}

// The FIPS mode and OpenSSL's set-up, from the agent's settings and
// masthead: 0, or the exit code of a failure after its message. Nothing is
// set up yet.
std::int32_t SetUpCryptography(const FileLocation& /*masthead*/) { return 0; }

// The TLS cipher list of the agent's verified masthead; nothing is read yet.
void ApplyAgentMasthead(const FileLocation& /*masthead*/) {}

}  // namespace

std::int32_t StartUp(FileLocation& mastheadLocation) {
  try {
    SetUpTextAndProgramDirectory();
    mastheadLocation = LocateAgentMasthead();
  } catch (...) {
    return ReportUnexpectedError();
  }
  if (const std::int32_t failed = SetUpCryptography(mastheadLocation)) return failed;
  try {
    if (mastheadLocation.Attributes() != win32::INVALID_FILE_ATTRIBUTES) {
      ApplyAgentMasthead(mastheadLocation);
    }
  } catch (...) {
    return ReportUnexpectedError();
  }
  return 0;
}
