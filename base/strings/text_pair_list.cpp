#include "base/strings/text_pair_list.h"

// Constant-initialised, so it is empty before any start-up code can use it.
constinit ListPL<Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>> TextPairList;
