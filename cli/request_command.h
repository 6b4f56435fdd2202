// One REST request with the cached session.
#pragma once

#include "cli/cli_configuration.h"
#include "cli/parameter_list.h"
#include "base/strings/copied_ustring.h"
#include "http/http_request_receiver.h"
#include "server/server_data_source.h"
#include "url/http_method.h"

// Sends the request and returns the response body as text, or the empty
// text when the body went to the output file. Every 2xx is success; 401
// throws CLIError exit 2, any other status "API Request Failed: " and the
// server's message, exit 1; output-file failures exit 7.
CopiedUString<UTF8> RunRequestCommand(const CLIConfiguration& configuration, HTTPMethod method,
                                      const UTextRange<UTF8>& resourcePath,
                                      const ParameterList& parameters,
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
