#include "cli/request_command.h"

#include <memory>

#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "cli/login_commands.h"
#include "cli/output_file.h"
#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/data_pumps.h"
#include "base/strings/control_character_escape.h"
#include "http/http_request_sender.h"
#include "http/send_headers.h"
#include "server/server_error_message.h"
#include "server/whole_body.h"
#include "url/url_builder.h"
#include "url/url_coding.h"
#include "url/url_path.h"
#include "url/url_path_component.h"
#include "url/url_query.h"

namespace {

// The resource's path: its text before the first '?' or '#'. (Parsed as a
// URL, a ':' in it would become a scheme mark.)
UTextRange<UTF8> ResourcePathPart(const UTextRange<UTF8>& resource) {
  const char* end = resource.begin();
  while (end != resource.end() && *end != '?' && *end != '#') ++end;
  return UTextRange<UTF8>(resource.begin(), end);
}

// A pipe's buffer: the transfer delivers what it receives straight into the
// range of the read that waits for it while the range has room, and a read
// takes along what the connection already holds, so that a fast body comes
// in pieces this large without a copy, each piece one write. (Pieces of
// 16 KiB cost a quarter more processor time on a 1 GiB body through a pipe.)
constexpr std::size_t kOutputPieceSize = 64 * 1024;

// The body to standard output as it arrives: each read returns what has
// come (at most kOutputPieceSize), and it is written at once, so that a
// body of any size takes constant memory and a slow or stalled one shows
// every byte received. A transfer that fails raises its error from the read
// after the last bytes it brought, which are written by then.
void StreamToStandardOutput(DataReader& body) {
  const auto buffer = std::make_unique<std::uint8_t[]>(kOutputPieceSize);
  const auto* const text = reinterpret_cast<const char*>(buffer.get());
  while (body.HasMore()) {
    ByteCursor out{buffer.get(), buffer.get() + kOutputPieceSize};
    body.Read(out);
    WriteOutput(UTextRange<UTF8>(text, text + (out.position - buffer.get())));
  }
}

bool FirstSegmentIsAPI(const UTextRange<UTF8>& path) {
  try {
    return URLDecode(FirstURLPathComponent(path).name).Text() == UTextRange<UTF8>("api");
  } catch (...) {
    return false;
  }
}

}  // namespace

CopiedUString<UTF8> RESTRequestURL(const UTextRange<UTF8>& serverURL,
                                   const UTextRange<UTF8>& resourcePath,
                                   const ParameterList& parameters) {
  URLBuilder builder{CopiedUString<UTF8>(serverURL)};
  URLQuery query;
  for (const auto& parameter : parameters) {
    query.AddPair(query.Encode(parameter.first.Text()).Text(),
                  query.Encode(parameter.second.Text()).Text());
  }
  const UTextRange<UTF8> resource = ResourcePathPart(resourcePath);
  URLPath path;
  if (!FirstSegmentIsAPI(resource)) path.AppendSegment(UTextRange<UTF8>("api"));
  path.AppendPath(resource);
  path.RemoveLeadingSlash();
  builder.SetPath(path.Text().Text());
  builder.SetQuery(query.Text().Text());
  return CopiedUString<UTF8>(builder.Text());
}

HTTPRequestReceiver& OpenRESTRequest(ServerDataSource& dataSource, HTTPMethod method,
                                     const UTextRange<UTF8>& resourcePath,
                                     const ParameterList& parameters) {
  if (dataSource.Parameters().m_sessionToken == nullptr) {
    ThrowCLIError(UTextRange<UTF8>("No active session found."), 3);
  }
  const CopiedUString<UTF8> url =
      RESTRequestURL(dataSource.Parameters().m_serverURL.Text(), resourcePath, parameters);
  HTTPRequestReceiver& receiver = dataSource.Receiver();
  receiver.StartRequest(method, url.Text());
  SendHeaders(receiver, dataSource.APIRequestHeaders());
  return receiver;
}

void RunRequestCommand(const CLIConfiguration& configuration, HTTPMethod method,
                       const UTextRange<UTF8>& resourcePath, const ParameterList& parameters,
                       const UTextRange<UTF8>& body, const UTextRange<UTF8>& outFile) {
  const std::unique_ptr<ServerDataSource> dataSource = MakeRequestDataSource(configuration);
  HTTPRequestReceiver& request = OpenRESTRequest(*dataSource, method, resourcePath, parameters);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.begin());
  ReceiveData(request.BeginBody(body.Length()), bytes, bytes + body.Length());
  request.EndRequest();

  HTTPResponseReader& response = dataSource->Sender().ResponseReader();
  const std::uint32_t status = response.StatusCode();
  if (status == 401) {
    ThrowCLIError(UTextRange<UTF8>(
                      "Failed to authenticate with the server, your session may have expired."),
                  2);
  }
  if (status >= 200 && status < 300) {
    if (outFile.IsEmpty()) {
      StreamToStandardOutput(response.BodyReader());
    } else {
      WriteOutputFile(outFile, response.BodyReader());
    }
    WriteOutputLine(UTextRange<UTF8>());
    return;
  }
  const CopiedUString<UTF8> errorBody = ReadWholeBody(response.BodyReader());
  // The server's text is shown with its controls made visible; a body that
  // is the answer (2xx) stays byte for byte.
  CopiedUString<UTF8> message(UTextRange<UTF8>("API Request Failed: "));
  message += EscapeControlCharactersInText(ServerErrorMessage(errorBody.Text()).Text()).Text();
  ThrowCLIError(message.Text(), 1);
}
