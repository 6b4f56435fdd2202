/*
 * Derives the form set once, from a copy of URLQueryCharacters.
 */
#include "url/url_form_characters.h"

#include "base/codecs/url_byte_sets.h"

const ByteSet& URLFormCharacters() {
  static const ByteSet set = ByteSet(URLQueryCharacters()).Add(' ').Remove("&+;=?");
  return set;
}
