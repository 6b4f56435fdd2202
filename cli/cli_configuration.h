// What the program knows about its server between runs, and the values a
// login starts from: the in-memory form of the session cache, with the
// environment's overrides.
#pragma once

#include "core/copied_ustring.h"

struct CLIConfiguration {
  CLIConfiguration() = default;
  // Copies of host and user; password and token empty.
  CLIConfiguration(const UTextRange<UTF8>& host, const UTextRange<UTF8>& user);

  // Whether a session token is cached; none is read yet.
  bool HasSessionToken() const noexcept { return false; }

  CopiedUString<UTF8> host;
  CopiedUString<UTF8> user;
  // Never stored: the password and the bearer token of a login.
  CopiedUString<UTF8> password;
  CopiedUString<UTF8> token;
};

// Computes the data directory first (so it is created on first use, for a
// login too), empties the record, then applies the environment: OXL_SERVER
// to host, OXL_USER to user, OXL_PASSWORD to password and OXL_TOKEN to
// token; a variable that exists replaces its field even when empty.
void LoadCLIConfiguration(CLIConfiguration& configuration, bool forLogin);
