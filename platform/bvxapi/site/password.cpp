// PBKDF2-HMAC-SHA256 password hashes (see password.h).
#include "site/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kv::site {
namespace {

constexpr size_t kSaltBytes = 16;
// This size matches the SHA-256 digest, and verifyPassword rejects any stored hash of another
// size.
constexpr size_t kHashBytes = 32;

bool derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& out) {
    // The output is sized before the call, and success means OpenSSL returned exactly 1.
    out.assign(kHashBytes, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

}  // namespace

std::optional<PasswordHash> hashPassword(const std::string& password, int iterations) {
    if (iterations < 1) return std::nullopt;
    PasswordHash h;
    h.iterations = iterations;
    h.salt.assign(kSaltBytes, 0);
    // Each hash draws a fresh random salt, so hashing the same password twice gives different
    // salts and hashes. A failing random source gives no hash at all.
    if (RAND_bytes(h.salt.data(), static_cast<int>(h.salt.size())) != 1) return std::nullopt;
    if (!derive(password, h.salt, iterations, h.hash)) return std::nullopt;
    return h;
}

bool acceptablePassword(const std::string& password, std::string& why) {
    if (password.empty()) {
        // The reason is a predicate with no subject, to follow whatever the caller names.
        why = "is empty. Give a password of at least one character.";
        return false;
    }
    if (password.find('\0') != std::string::npos) {
        why = "holds a NUL byte, which no sign-on can type. Choose another one.";
        return false;
    }
    return true;
}

// This runs one full derivation at the default iteration count against a fixed dummy hash, ignores
// the result and always answers false. A check without a stored hash therefore costs as much as a
// real one.
bool verifyAgainstNothing(const std::string& password) {
    static const PasswordHash dummy{kDefaultPasswordIterations,
                                    std::vector<unsigned char>(kSaltBytes, 0x5a),
                                    std::vector<unsigned char>(kHashBytes, 0)};
    verifyPassword(password, dummy);
    return false;
}

bool verifyPassword(const std::string& password, const PasswordHash& stored) {
    // A malformed stored hash is rejected before any derivation.
    if (stored.iterations < 1 || stored.salt.empty() || stored.hash.size() != kHashBytes)
        return false;
    std::vector<unsigned char> derived;
    if (!derive(password, stored.salt, stored.iterations, derived)) return false;
    // CRYPTO_memcmp compares all 32 bytes in time that does not depend on where they differ.
    return CRYPTO_memcmp(derived.data(), stored.hash.data(), kHashBytes) == 0;
}

}  // namespace kv::site
