// Process-wide context that main settles at start-up from what an installed
// agent leaves on the machine: the program directory, the deployment text
// encoding and the FIPS mode that OpenSSL is set up with.
#pragma once

#include <memory>
#include <string>

#include "base/files/file_location.h"
#include "crypto/masthead/masthead_header_set.h"

// Replaces the stored program directory by a copy of the location.
void StoreProgramDirectory(const FileLocation& directory);
// The stored program directory; null before anything is stored.
const FileLocation* StoredProgramDirectory() noexcept;

// The IANA name of the deployment text encoding, in the ANSI code page: the
// "x-voq-ktd-charset" header of the agent's masthead (the given location,
// taken over and freed, or the agent's own when null, as main passes it;
// read with its signature verified once OpenSSL is set up), else the
// configured KtdEncoding or DeploymentEncoding name, else the name of ICU's
// default converter. Every failure to find or read the masthead is dropped;
// failures of the settings and of ICU pass.
std::string DeploymentEncodingName(std::unique_ptr<FileLocation> masthead);
// The same without the last choice: empty where DeploymentEncodingName
// would ask ICU for its default converter's name.
std::string ChosenEncodingName(std::unique_ptr<FileLocation> masthead);

// The FIPS mode (0 to 3) for SetUpCrypto: 2 when the client setting
// "_VOQClient_Cryptography_FipsMode" is "required" (any letter case); 0 when
// it is "none"; otherwise the masthead's FIPS level when there is a masthead
// and it requires FIPS, else 0. The masthead's headers are those of a read
// that verified its signature (null: no masthead): a header that no trusted
// signer vouched for decides nothing.
int DecideFIPSMode(const MastheadHeaderSet* masthead);

// The client setting's verdict: 0 for "required", 1 for "none"; otherwise,
// missing or any other value, 2 when the masthead requires FIPS, else 3.
int FipsModeSetting(bool mastheadRequiresFips);
