// Password hashes of site users: PBKDF2-HMAC-SHA256 through OpenSSL with a
// random 16-byte salt per hash and a 32-byte derived key.  The iteration count
// is stored with each hash, so raising the default later leaves old hashes
// verifiable.  The password itself is never stored, logged or shown.
#ifndef KV_SITE_PASSWORD_H
#define KV_SITE_PASSWORD_H

#include <optional>
#include <string>
#include <vector>

namespace kv::site {

// The current recommendation for PBKDF2-HMAC-SHA256.
inline constexpr int kDefaultPasswordIterations = 600000;

struct PasswordHash {
    int iterations = 0;
    std::vector<unsigned char> salt;  // 16 bytes
    std::vector<unsigned char> hash;  // 32 bytes
};

// Whether password may be used: not empty, no NUL byte.  why completes
// "The password of USER " with what to change.
bool acceptablePassword(const std::string& password, std::string& why);

// A new hash with a fresh salt; empty when OpenSSL failed (no randomness).
std::optional<PasswordHash> hashPassword(const std::string& password,
                                         int iterations = kDefaultPasswordIterations);
// Constant-time comparison of the derived key with the stored one.
bool verifyPassword(const std::string& password, const PasswordHash& stored);
// The same work as verifying against a stored hash of the default strength,
// for a user who does not exist or has no hash: the answer's timing does not
// tell whether the user exists.  Always false.
bool verifyAgainstNothing(const std::string& password);

}  // namespace kv::site

#endif
