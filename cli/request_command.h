// One REST request with the cached session.
#pragma once

#include "cli/cli_configuration.h"
#include "cli/parameter_list.h"
#include "base/strings/copied_ustring.h"
#include "http/http_request_receiver.h"
#include "server/server_data_source.h"
#include "url/http_method.h"

// Sends the request. A 2xx body goes to the output file, or else to
// standard output as it arrives, unchanged; then a line end goes to
// standard output once the whole body has arrived (a body that breaks off
// gets none). 401 throws CLIError exit 2, any other status "API Request
// Failed: " and the server's message (its body read whole, at most
// kWholeBodyLimit), exit 1; failures of the output file or of standard
// output exit 7.
void RunRequestCommand(const CLIConfiguration& configuration, HTTPMethod method,
                       const UTextRange<UTF8>& resourcePath, const ParameterList& parameters,
                       const UTextRange<UTF8>& body, const UTextRange<UTF8>& outFile);

// The URL of a resource below the server's REST root: the resource's path
// (its text before the first '?' or '#') behind the segment "api" unless
// its first segment already is "api", the parameters form-encoded in order
// as the query.
CopiedUString<UTF8> RESTRequestURL(const UTextRange<UTF8>& serverURL,
                                   const UTextRange<UTF8>& resourcePath,
                                   const ParameterList& parameters);

// Starts the request on the data source's sender and sends its API request
// headers; the receiver is then ready for the body. Without a session
// token: CLIError "No active session found.", exit 3.
HTTPRequestReceiver& OpenRESTRequest(ServerDataSource& dataSource, HTTPMethod method,
                                     const UTextRange<UTF8>& resourcePath,
                                     const ParameterList& parameters);
