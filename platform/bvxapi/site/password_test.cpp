// Password hashing: salted, verifiable, and refusing anything but the password.
#include "site/password.h"

#include <gtest/gtest.h>

namespace kv::site {
namespace {

// Each call draws a fresh 16-byte salt, so two hashes of the same text at 1000 iterations differ
// in both salt and derived key. Each one still verifies against its own salt.
TEST(Password, SameTextHashesDifferentlyPerSalt) {
    auto a = hashPassword("s3cret!", 1000);
    auto b = hashPassword("s3cret!", 1000);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->salt.size(), 16u);
    EXPECT_EQ(a->hash.size(), 32u);
    EXPECT_NE(a->salt, b->salt);
    EXPECT_NE(a->hash, b->hash);
    EXPECT_TRUE(verifyPassword("s3cret!", *a));
    EXPECT_TRUE(verifyPassword("s3cret!", *b));
}

TEST(Password, KnownVectorOfPbkdf2Sha256) {
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1), first 32 bytes.
    PasswordHash h{1, {'s', 'a', 'l', 't'},
                   {0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f, 0xec, 0x16, 0x91,
                    0xc2, 0x25, 0x44, 0xb6, 0x05, 0xf9, 0x41, 0x85, 0x21, 0x6d, 0xde,
                    0x04, 0x65, 0xe6, 0x8b, 0x9d, 0x57, 0xc2, 0x0d, 0xac, 0xbc}};
    EXPECT_TRUE(verifyPassword("passwd", h));
}

TEST(Password, VerifyRefusesEverythingElse) {
    auto h = hashPassword("Secret", 1000);
    ASSERT_TRUE(h);
    for (const char* wrong : {"secret", "Secret ", "", "Secre", "SecretSecret"})
        EXPECT_FALSE(verifyPassword(wrong, *h)) << wrong;

    // The stored count and salt feed the derivation. Changing either one yields another key, so
    // the unchanged password must fail against it. A default-made hash, with count 0, no salt and
    // no key, fails as well.
    PasswordHash fewer = *h;
    fewer.iterations = 999;  // the count is part of the hash
    EXPECT_FALSE(verifyPassword("Secret", fewer));
    PasswordHash noSalt = *h;
    noSalt.salt.clear();
    EXPECT_FALSE(verifyPassword("Secret", noSalt));
    EXPECT_FALSE(verifyPassword("Secret", PasswordHash{}));
    // A count of zero gives no hash at all: the optional is empty and tests false.
    EXPECT_FALSE(hashPassword("x", 0));
}

}  // namespace
}  // namespace kv::site
