// The configuration values the system defines, each read from the client
// settings (mode 2) with its built-in default. Every call reads the registry
// anew.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"

// HTTPRequestSender/PostBuffer/Bytes: the size in bytes of the buffer for
// request bodies; 1048576.
std::uint32_t ConfiguredPostBufferBytes();

// VOQRelay/HTTPRequester/OCSPCacheHours: the lifetime of cached OCSP
// answers in hours; 6.
std::uint32_t ConfiguredOCSPCacheHours();

// HTTPRequestSender/Connect/TimeoutSeconds: the default connect timeout in
// seconds; 10.
std::uint32_t ConfiguredConnectTimeoutSeconds();

// VOQData/Comm/TimeoutSeconds: a server data source's transfer timeout in
// seconds; 600.
std::uint32_t ConfiguredServerTimeoutSeconds();

// VOQData/Comm/ConnectTimeoutSeconds: a server data source's connect timeout
// in seconds; the default is the connect timeout then in force, in whole
// seconds.
std::uint32_t ConfiguredServerConnectTimeoutSeconds(std::uint32_t connectTimeoutInForce);

// VOQClient/DeploymentEncoding/IANAName (default empty), then
// VOQClient/KtdEncoding/IANAName with that text as its default, so the
// second wins where it is set: the configured deployment encoding's name.
CopiedUString<UTF8> ConfiguredDeploymentEncodingName();
