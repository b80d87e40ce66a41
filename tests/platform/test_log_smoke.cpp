/*
 * Checks that HtmlEscape turns angle brackets and ampersands into entities.
 */
#include <gtest/gtest.h>
#include "platform/Log.h"
TEST(LogEscape, EscapesMarkup) { EXPECT_EQ(Orv::HtmlEscape("<module> & x"), "&lt;module&gt; &amp; x"); }
