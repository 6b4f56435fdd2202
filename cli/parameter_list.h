// The ordered `--key value` parameters of a command line, duplicates kept.
#pragma once

#include <vector>

#include "base/strings/copied_ustring.h"
#include "base/strings/string_pair.h"

using ParameterList = std::vector<Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>>;
