// What the program knows about its server between runs, and the values a
// login starts from: the in-memory form of the session cache `cli.config`,
// with the environment's overrides.
#pragma once

#include "base/strings/copied_ustring.h"
#include "server/session_token.h"

struct CLIConfiguration {
  CLIConfiguration() = default;
  // Copies of host, user and the session token; password and token empty.
  CLIConfiguration(const UTextRange<UTF8>& host, const UTextRange<UTF8>& user,
                   const SessionTokenPtr& session = SessionTokenPtr());
  // The session token is copied deeply.
  CLIConfiguration(const CLIConfiguration& other);
  CLIConfiguration& operator=(const CLIConfiguration& other);
  CLIConfiguration(CLIConfiguration&&) noexcept = default;
  CLIConfiguration& operator=(CLIConfiguration&&) noexcept = default;

  bool HasSessionToken() const noexcept { return session != nullptr; }

  CopiedUString<UTF8> host;
  CopiedUString<UTF8> user;
  SessionTokenPtr session;
  // Never stored: the password and the bearer token of a login.
  CopiedUString<UTF8> password;
  CopiedUString<UTF8> token;
};

// Computes the data directory first (so it is created on first use, for a
// login too) and empties the record. For a request (forLogin false) it then
// reads `cli.config` from the data directory: a missing file leaves the
// record empty; otherwise the root must be an object with the strings
// "host" and "user" and "session", null or the token (stored protected,
// or in clear text from an older file). Last, in both modes, the
// environment: OXL_SERVER to host, OXL_USER to user, OXL_PASSWORD to
// password and OXL_TOKEN to token; a variable that exists replaces its
// field even when empty. Other failures (malformed JSON, a missing or
// mistyped member, an over-long token) pass out.
void LoadCLIConfiguration(CLIConfiguration& configuration, bool forLogin);

// Replaces `cli.config` in the data directory, atomically and for the user
// alone, with CLIConfigurationToJSON of the record.
void SaveCLIConfiguration(const CLIConfiguration& configuration);

// The compact JSON text {"host":..,"user":..,"session":..} with the token
// protected for the current user and Base64-encoded, or null without one.
CopiedUString<UTF8> CLIConfigurationToJSON(const CLIConfiguration& configuration);
