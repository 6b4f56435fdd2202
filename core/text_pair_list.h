// TextPairList: the process-wide list of UTF-8 text pairs. It is empty when
// the program starts and frees what it holds at exit.
#pragma once

#include "core/copied_ustring.h"
#include "core/list_pl.h"
#include "core/string_pair.h"
#include "core/text_encodings.h"

extern ListPL<Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>> TextPairList;
