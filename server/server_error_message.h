// The server's error document: a JSON object with a message template
// ("format"), its arguments ("arguments", strings) and the server's
// exception type ("exceptiontype", optional string).
#pragma once

#include "base/strings/copied_ustring.h"

// The template with its arguments bound in order of first appearance (a
// registered override of the template takes its place); the body itself,
// byte for byte, when it is no such document or does not expand. Never
// throws for a malformed document.
CopiedUString<UTF8> ServerErrorMessage(const UTextRange<UTF8>& body);
