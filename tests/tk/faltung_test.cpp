// Case folding of the log filter, through Tcl's character tables.

#include "tk/faltung.hpp"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(FaltungTest, FaltenLaesstKaputteBytesUndAndereZeichenStehen) {
  EXPECT_EQ(gefaltet("ABC xyz ÄÖÜ ẞ"), "abc xyz äöü ß");
  EXPECT_EQ(gefaltet("a\xff\xc3"), "a\xff\xc3");
  EXPECT_EQ(gefaltet("[10:00] 🙂 𝄞"), "[10:00] 🙂 𝄞");
}

}  // namespace
}  // namespace tandrel
