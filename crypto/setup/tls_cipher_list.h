// The process-wide TLS cipher list: an OpenSSL cipher string that start-up
// takes from the agent masthead's "x-voq-tls-ciphers" header. The HTTP
// client keeps cipher lists of its own and does not read this one.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The text the setting holds until something else is set, and again after
// an empty text is set.
inline constexpr char kDefaultTLSCipherList[] = "HIGH:!ADH:!AECDH:!kDH:!kECDH:!kRSA:!PSK:!SRP:!SHA1";

// Replaces the setting's text: a non-empty UTF-8 text is stored in the ANSI
// code page (through UTF-16, so invalid sequences and characters the code
// page lacks are substituted), an empty one by the default. A failed
// conversion throws Windows::Error and leaves the old text. Concurrent calls
// replace the text one after the other.
void SetTLSCipherList(const UTextRange<UTF8>& text);

// A copy of the setting's text (ANSI code page bytes).
CopiedUString<UTF8> TLSCipherListText();
