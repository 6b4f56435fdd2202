// BearerToken: the token of a bearer-token login, sent in the
// "Authorization" header with the scheme "Bearer".
#pragma once

#include "base/strings/copied_ustring.h"

struct BearerToken {
  CopiedUString<UTF8> token;
};
