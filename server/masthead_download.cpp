#include "server/masthead_download.h"

#include "base/pipeline/text_encoding_data_labeller.h"
#include "base/strings/auto_ustring.h"
#include "base/strings/ustring_receiver.h"
#include "http/http_request_settings.h"
#include "server/http_response_receiver.h"
#include "url/http_header_map.h"
#include "url/url_builder.h"

CopiedUString<UTF8> DownloadMasthead(const UTextRange<UTF8>& serverURL) {
  HTTPRequestSettings settings;
  settings.m_verifyPeer = false;
  settings.m_verifyHost = false;

  URLBuilder url{CopiedUString<UTF8>(serverURL)};
  url.SetPath(UTextRange<UTF8>("masthead"));

  AutoUString<UTF8> text;
  UStringReceiver<AutoUString<UTF8>> receiver(text);
  TextEncodingDataLabeller<UTF8> labeller(&receiver);
  GetHTTP200(CopiedUString<UTF8>(url.Text()), labeller, settings, HTTPHeaderMap());
  return CopiedUString<UTF8>(std::move(text));
}
