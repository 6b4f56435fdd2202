/*
 * Builds the three sets at compile time, so the references handed out are valid at any time; the
 * other two start from kPathSegment, and a change to it reaches both.
 */
#include "base/codecs/url_byte_sets.h"

namespace {

constexpr ByteSet kPathSegment = ByteSet("-._~!$&'()*+,;=:@%")
                                     .AddRange('A', 'Z')
                                     .AddRange('a', 'z')
                                     .AddRange('0', '9');
constexpr ByteSet kQuery = ByteSet(kPathSegment).Add("/?");
constexpr ByteSet kSegmentNoColon = ByteSet(kPathSegment).Remove(':');

}  // namespace

const ByteSet& URLPathSegmentCharacters() { return kPathSegment; }
const ByteSet& URLQueryCharacters() { return kQuery; }
const ByteSet& URLSegmentNoColonCharacters() { return kSegmentNoColon; }
