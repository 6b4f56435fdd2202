#include "server/masthead_download.h"

#include "http/http_request_settings.h"
#include "server/http_response_receiver.h"
#include "server/whole_body.h"
#include "url/http_header_map.h"
#include "url/url_builder.h"

CopiedUString<UTF8> DownloadMasthead(const UTextRange<UTF8>& serverURL) {
  HTTPRequestSettings settings;
  settings.m_verifyPeer = false;
  settings.m_verifyHost = false;
  // A masthead is a few kilobytes: a server that sends it slower than this
  // does not hold the login up for long.
  settings.m_totalTimeout = kMastheadDownloadTimeLimit;

  URLBuilder url{CopiedUString<UTF8>(serverURL)};
  url.SetPath(UTextRange<UTF8>("masthead"));

  CopiedUString<UTF8> text;
  WholeBodyCollector collector(text);
  GetHTTP200(CopiedUString<UTF8>(url.Text()), collector, settings, HTTPHeaderMap());
  return text;
}
