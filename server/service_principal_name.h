// ServicePrincipalName: a server's Kerberos principal as the server names it:
// class "/" host [":" port] ["/" service].
#pragma once

#include <cstdint>
#include <memory>

#include "base/strings/copied_ustring.h"
#include "base/errors/exception_pl.h"

// A principal without its class or host was asked for its text.
class PrincipalNameError : public ExceptionPL {
 public:
  PrincipalNameError();
  OXL_EXCEPTION_TYPE_NAME("PrincipalNameError")
};

class ServicePrincipalName {
 public:
  // Splits the text. The service name is kept only when the text's first
  // and last '/' differ. A text that cannot be split (no '/', an empty class
  // or host, a port that is not a 16-bit number) throws Windows::Error 87.
  explicit ServicePrincipalName(const UTextRange<UTF8>& text);
  ServicePrincipalName(const ServicePrincipalName& other);
  ServicePrincipalName& operator=(const ServicePrincipalName& other);
  ~ServicePrincipalName();

  // class "/" host, then ":" port when there is one, then "/" service when
  // there is one. Throws PrincipalNameError without class or host.
  CopiedUString<UTF8> Text() const;

  const CopiedUString<UTF8>* ServiceClass() const noexcept { return serviceClass_.get(); }
  const CopiedUString<UTF8>* InstanceName() const noexcept { return instanceName_.get(); }
  const std::uint16_t* InstancePort() const noexcept { return instancePort_.get(); }
  const CopiedUString<UTF8>* ServiceName() const noexcept { return serviceName_.get(); }

 private:
  std::unique_ptr<CopiedUString<UTF8>> serviceClass_;
  std::unique_ptr<CopiedUString<UTF8>> instanceName_;
  std::unique_ptr<std::uint16_t> instancePort_;
  std::unique_ptr<CopiedUString<UTF8>> serviceName_;
  std::unique_ptr<CopiedUString<UTF8>> referrer_;  // nothing sets it
};
