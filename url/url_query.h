// URLQuery: a form-encoded query (application/x-www-form-urlencoded) built
// pair by pair.
#pragma once

#include "base/strings/byte_set.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

class URLQuery {
 public:
  URLQuery();

  // The text percent-encoded with the form set, each space then written as
  // '+': a '+' in the text arrives as "%2b", a space as '+'.
  CopiedUString<UTF8> Encode(const UTextRange<UTF8>& text) const;
  // Appends '&' unless the query is empty, then key '=' value; both are
  // taken as already encoded.
  void AddPair(const UTextRange<UTF8>& key, const UTextRange<UTF8>& value);

  const CopiedUString<UTF8>& Text() const noexcept { return query_; }

 private:
  CopiedUString<UTF8> query_;
  ByteSet formCharacters_;
};
