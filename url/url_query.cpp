/*
 * Builds a query from pairs. Callers run key and value through Encode first, since AddPair appends
 * them unchanged.
 */
#include "url/url_query.h"

#include "base/strings/text_splitting.h"
#include "url/url_coding.h"
#include "url/url_form_characters.h"

URLQuery::URLQuery() : formCharacters_(URLFormCharacters()) {}

CopiedUString<UTF8> URLQuery::Encode(const UTextRange<UTF8>& text) const {
  // Spaces are replaced last: a '+' put in earlier would itself be encoded.
  return ReplaceAll(URLEncode(text, formCharacters_), " ", "+");
}

void URLQuery::AddPair(const UTextRange<UTF8>& key, const UTextRange<UTF8>& value) {
  if (!query_.IsEmpty()) query_ += '&';
  query_.Append(key);
  query_ += '=';
  query_.Append(value);
}
