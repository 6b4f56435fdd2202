/*
 * Fills fresh settings: the connect time-out comes from the configuration in seconds and is stored
 * in microseconds, so the default 10 becomes 10000000.
 */
#include "http/http_request_settings.h"

#include "base/registry/configuration_value.h"

std::int64_t DefaultConnectTimeout() {
  const ConfigurationNumber seconds(2, "HTTPRequestSender", "Connect", "TimeoutSeconds", 10);
  return static_cast<std::int64_t>(seconds.value) * 1000000;
}

HTTPRequestSettings::HTTPRequestSettings()
    : m_connectTimeout(DefaultConnectTimeout()),
      m_interruptor(&Interruptor::Instance()),
      m_progress(&ProgressReceiver::Instance()) {}

HTTPRequestSettings::~HTTPRequestSettings() = default;
