/*
 * Checks the process runs under code page 936, where "中" takes two bytes.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, CodePage) {
    EXPECT_EQ(936u, GetACP());
    const char* s = "中";
    EXPECT_EQ(2u, strlen(s));
    EXPECT_EQ((unsigned char)0xD6, (unsigned char)s[0]);
}
