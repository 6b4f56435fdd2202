#include "server/masthead_download.h"

#include "base/registry/registry_hive_check.h"
#include "http/http_request_settings.h"
#include "server/http_response_receiver.h"
#include "server/whole_body.h"
#include "url/http_header_map.h"
#include "url/url_builder.h"
#include "win32/registry_read_batch.h"

CopiedUString<UTF8> DownloadMasthead(const UTextRange<UTF8>& serverURL) {
  // The sender's tunables from a view of the hives checked as every
  // connection's is: never their defaults in place of a hive that breaks.
  const win32::RegistryReadBatch view{win32::RegistryReadBatch::Fixed{}};
  RequireReadableRegistryHive(win32::HKEY_LOCAL_MACHINE);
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
