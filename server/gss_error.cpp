/*
 * Words a pair of GSS-API status codes as one message for the exception's base class.
 */
#include "server/gss_error.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_krb5.h>

#include <string>

namespace {

// Every text GSS-API gives for the status, joined by "; ".
std::string StatusText(OM_uint32 status, int type) {
  std::string text;
  // GSS-API keeps its place in this value between calls; it must start at 0, and 0 again means the
  // last text was given.
  OM_uint32 messageContext = 0;
  do {
    OM_uint32 minor = 0;
    gss_buffer_desc buffer = GSS_C_EMPTY_BUFFER;
    const gss_OID mech = type == GSS_C_MECH_CODE ? const_cast<gss_OID>(gss_mech_krb5) : GSS_C_NO_OID;
    // A failure here ends the loop and keeps the texts gathered so far.
    if (GSS_ERROR(gss_display_status(&minor, status, type, mech, &messageContext, &buffer))) break;
    if (!text.empty()) text += "; ";
    text.append(static_cast<const char*>(buffer.value), buffer.length);
    gss_release_buffer(&minor, &buffer);
  } while (messageContext != 0);
  return text;
}

std::string MessageOf(OM_uint32 major, OM_uint32 minor) {
  std::string text = StatusText(major, GSS_C_GSS_CODE);
  // A minor code of 0 adds neither a text nor the colon.
  if (minor != 0) text += ": " + StatusText(minor, GSS_C_MECH_CODE);
  return text;
}

}  // namespace

GSSError::GSSError(std::uint32_t major, std::uint32_t minor)
    : ExceptionPL(UTextRange<UTF8>(MessageOf(major, minor))), major_(major), minor_(minor) {}
