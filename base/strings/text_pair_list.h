// TextPairList: the process-wide list of UTF-8 text pairs. It is empty when
// the program starts and frees what it holds at exit.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/list_pl.h"
#include "base/strings/string_pair.h"
#include "base/strings/text_encodings.h"

extern ListPL<Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>> TextPairList;
