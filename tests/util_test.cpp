#include <gtest/gtest.h>

#include "util.h"

TEST(Buffer, AppendTruncatesAtCapacity) {
    Buffer b;
    std::string big(9000, 'x');
    b.append(big.c_str());
    EXPECT_EQ(strlen(b.c_str()), 7999u);
    b.append('y');
    EXPECT_EQ(strlen(b.c_str()), 7999u);
}
