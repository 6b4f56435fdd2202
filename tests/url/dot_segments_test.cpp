#include "url/dot_segments.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/url/text_of.h"

namespace {

// remove_dot_segments of RFC 3986, 5.2.4: its two worked examples, then the
// paths that the examples of 5.4 pass to it after merging.
TEST(RemoveDotSegments, FollowsRFC3986) {
  struct Row {
    const char* input;
    const char* output;
  } rows[] = {
      {"/a/b/c/./../../g", "/a/g"},
      {"mid/content=5/../6", "mid/6"},
      {"/b/c/./g", "/b/c/g"},
      {"/b/c/./", "/b/c/"},
      {"/b/c/../", "/b/"},
      {"/b/c/../g", "/b/g"},
      {"/b/c/../..", "/"},
      {"/b/c/../../", "/"},
      {"/b/c/../../g", "/g"},
      {"/b/c/../../../g", "/g"},
      {"/b/c/../../../../g", "/g"},
      {"/./g", "/g"},
      {"/../g", "/g"},
      {"/b/c/g.", "/b/c/g."},
      {"/b/c/.g", "/b/c/.g"},
      {"/b/c/g..", "/b/c/g.."},
      {"/b/c/..g", "/b/c/..g"},
      {"/b/c/./../g", "/b/g"},
      {"/b/c/./g/.", "/b/c/g/"},
      {"/b/c/g/./h", "/b/c/g/h"},
      {"/b/c/g/../h", "/b/c/h"},
      {"/b/c/g;x=1/./y", "/b/c/g;x=1/y"},
      {"/b/c/g;x=1/../y", "/b/c/y"},
      // An empty segment is a segment: ".." removes it and nothing more.
      {"/a//../b", "/a/b"},
      {"/a//..", "/a/"},
      {"//..", "/"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"../a", "a"},
      {"./a", "a"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Str(RemoveDotSegments(UTextRange<UTF8>(row.input)).Text()), row.output)
        << row.input;
  }
}

}  // namespace
