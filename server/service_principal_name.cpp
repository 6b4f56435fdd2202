/*
 * Splits a principal's text into class, host, port and service, and joins them again. The
 * constructor works on views of the caller's text and fills the members only after its checks have
 * passed, so a refused text raises the Windows error before a part is stored. A part that is
 * absent stays a null pointer, which copying preserves and Text reads as a part to leave out.
 */
#include "server/service_principal_name.h"

#include <string_view>

#include "base/numerals/numerals.h"
#include "base/errors/windows_error.h"

namespace {

constexpr win32::DWORD kInvalidParameter = 87;

// Null stays null, so a copy keeps an absent part distinct from an empty one.
std::unique_ptr<CopiedUString<UTF8>> CopyText(const std::unique_ptr<CopiedUString<UTF8>>& text) {
  return text == nullptr ? nullptr : std::make_unique<CopiedUString<UTF8>>(*text);
}

std::unique_ptr<CopiedUString<UTF8>> MakeText(std::string_view text) {
  return std::make_unique<CopiedUString<UTF8>>(UTextRange<UTF8>(text));
}

// The port of an instance: decimal digits of a 16-bit number.
std::uint16_t PortNumber(std::string_view digits) {
  std::uint32_t value = 0;
  // At most five digits keep the value within 99999, so the 32-bit sum cannot overflow before the
  // range test after the loop. Leading zeros count as digits: "00080" gives 80, but "000080" is
  // refused, as is the empty text after the colon in "web:".
  if (digits.empty() || digits.size() > 5) throw Windows::Error(kInvalidParameter);
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') throw Windows::Error(kInvalidParameter);
    value = value * 10 + static_cast<std::uint32_t>(digit - '0');
  }
  if (value > 0xFFFF) throw Windows::Error(kInvalidParameter);
  return static_cast<std::uint16_t>(value);
}

}  // namespace

PrincipalNameError::PrincipalNameError() : ExceptionPL("PrincipalNameError") {}

ServicePrincipalName::ServicePrincipalName(const UTextRange<UTF8>& text) {
  const std::string_view all(text.begin(), text.Length());
  const std::size_t firstSlash = all.find('/');
  if (firstSlash == std::string_view::npos || firstSlash == 0) throw Windows::Error(kInvalidParameter);
  const std::string_view serviceClass = all.substr(0, firstSlash);
  std::string_view instance = all.substr(firstSlash + 1);
  std::string_view service;
  // The second slash ends the host, and the service takes all that follows, further slashes
  // included: "HTTP/web:80/a/b" leaves "web:80" as the instance and "a/b" as the service.
  const std::size_t secondSlash = instance.find('/');
  const bool hasService = secondSlash != std::string_view::npos;
  if (hasService) {
    service = instance.substr(secondSlash + 1);
    instance = instance.substr(0, secondSlash);
  }
  std::uint16_t port = 0;
  // The service is already cut off here, so a colon inside it is not mistaken for the one before
  // the port.
  const std::size_t colon = instance.rfind(':');
  if (colon != std::string_view::npos) {
    port = PortNumber(instance.substr(colon + 1));
    instance = instance.substr(0, colon);
  }
  if (instance.empty()) throw Windows::Error(kInvalidParameter);

  serviceClass_ = MakeText(serviceClass);
  instanceName_ = MakeText(instance);
  // An empty service is kept too, so "HTTP/web/" comes back from Text with its trailing slash.
  if (hasService) serviceName_ = MakeText(service);
  // Port 0 is stored as no port: Text turns "HTTP/web:0" into "HTTP/web".
  if (port != 0) instancePort_ = std::make_unique<std::uint16_t>(port);
}

ServicePrincipalName::ServicePrincipalName(const ServicePrincipalName& other)
    : serviceClass_(CopyText(other.serviceClass_)),
      instanceName_(CopyText(other.instanceName_)),
      instancePort_(other.instancePort_ == nullptr
                        ? nullptr
                        : std::make_unique<std::uint16_t>(*other.instancePort_)),
      serviceName_(CopyText(other.serviceName_)),
      referrer_(CopyText(other.referrer_)) {}

ServicePrincipalName& ServicePrincipalName::operator=(const ServicePrincipalName& other) {
  if (this != &other) {
    // The copying, which can throw, is done before a member changes, so a failure leaves this
    // object as it was.
    ServicePrincipalName copy(other);
    serviceClass_ = std::move(copy.serviceClass_);
    instanceName_ = std::move(copy.instanceName_);
    instancePort_ = std::move(copy.instancePort_);
    serviceName_ = std::move(copy.serviceName_);
    referrer_ = std::move(copy.referrer_);
  }
  return *this;
}

ServicePrincipalName::~ServicePrincipalName() = default;

CopiedUString<UTF8> ServicePrincipalName::Text() const {
  if (serviceClass_ == nullptr || instanceName_ == nullptr) throw PrincipalNameError();
  CopiedUString<UTF8> text(*serviceClass_);
  text.Append("/");
  text.Append(*instanceName_);
  if (instancePort_ != nullptr) {
    text.Append(":");
    text.Append(UnsignedDecimalNumeral(*instancePort_, 1).Text());
  }
  if (serviceName_ != nullptr) {
    text.Append("/");
    text.Append(*serviceName_);
  }
  return text;
}
