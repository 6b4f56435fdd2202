// One REST request with the cached session.
#pragma once

#include "cli/cli_configuration.h"
#include "cli/parameter_list.h"
#include "core/copied_ustring.h"
#include "url/http_method.h"

// Sends the request and returns the response body as text, or the empty
// text when the body went to the output file; throws CLIError for the
// server's refusals and for output-file failures.
CopiedUString<UTF8> RunRequestCommand(const CLIConfiguration& configuration, HTTPMethod method,
                                      const UTextRange<UTF8>& resourcePath,
                                      const ParameterList& parameters,
                                      const UTextRange<UTF8>& body, const UTextRange<UTF8>& outFile);
