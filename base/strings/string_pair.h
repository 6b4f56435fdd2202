// Pair: two values, first and second; destroying a pair destroys second,
// then first. Pair<CopiedUString<UTF8>, CopiedUString<UTF8>> is the system's
// name/value text pair.
#pragma once

template <class First, class Second>
struct Pair {
  First first;
  Second second;

  friend bool operator==(const Pair&, const Pair&) = default;
};
