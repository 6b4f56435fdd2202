// The Operator-List part of a masthead: a first line "version=2" (any ASCII
// case), then one record per line. After the first line, leading TAB, LF,
// CR and SP are skipped; the first record runs to the first CR or LF; each
// later record starts at the first colon after the end of the previous one
// and runs to the next CR or LF. A record without a CR or LF after it is
// not read. A record holds the fields ":seq=", ":cn=", ":type=", ":dbname=",
// ":actions=" and ":dbis=" in any order, each value running to the next
// colon, so the last field too must be followed by one.
#pragma once

#include <string_view>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_operator.h"

// The value of the field (its name with colon and equals sign, ":cn=") in
// the record: empty when the field is missing or no colon follows its
// value. With percent-decoding "%" and two hexadecimal digits (either case)
// stand for that byte, and a "%" without them empties the whole value.
CopiedUString<UTF8> OperatorListFieldValue(std::string_view record, std::string_view field,
                                           bool percentDecoding);

// Appends the operator. When its dbis is false, every earlier operator
// whose dbis is false and whose cn and type equal its own (without regard
// to ASCII case) becomes invalid, and so does the new one.
void AddOperator(MastheadOperatorList& operators, MastheadOperator added);

// Empties the masthead's operators and reads the text into them; false when
// the version line does not match. A record is kept only when its seq is
// positive and its cn, type, dbname and actions are not empty.
bool ParseOperatorList(Masthead& masthead, const UTextRange<UTF8>& text, bool percentDecoding);
