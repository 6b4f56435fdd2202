// The ordered `--key value` parameters of a command line, duplicates kept.
#pragma once

#include <vector>

#include "core/copied_ustring.h"
#include "core/string_pair.h"

using ParameterList = std::vector<Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>>;
