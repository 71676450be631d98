// The platform's memory and text helpers.  Texts are UTF-8: when a copy must
// be cut to fit, it is cut before a multi-byte character, never inside one.
// Blocks from memAlloc and texts the platform hands out are malloc'ed, so
// memFree and textFree are free().
#include <cstdlib>
#include <cstring>

#include "kestav/session.h"

namespace {

// The longest prefix of src, at most limit bytes, that ends on a character boundary.
size_t fitting(const char* src, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t n = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

extern "C" void* memAlloc(size_t size) { return std::calloc(1, size ? size : 1); }

extern "C" void memFree(void* p) { std::free(p); }

extern "C" void memCopy(void* dst, const void* src, size_t n) {
    if (n) std::memmove(dst, src, n);
}

extern "C" void memFill(void* dst, int byte, size_t n) {
    if (n) std::memset(dst, byte, n);
}

extern "C" int memCompare(const void* a, const void* b, size_t n) {
    if (!n) return 0;
    int c = std::memcmp(a, b, n);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

extern "C" void textCopyPadded(char* dst, size_t size, const char* src) {
    if (!dst || !size) return;
    size_t n = src ? strnlen(src, size) : 0;
    if (n) std::memcpy(dst, src, n);
    std::memset(dst + n, ' ', size - n);
}

extern "C" size_t textAppend(char* dst, size_t size, const char* src) {
    if (!dst || !size) return 0;
    size_t used = strnlen(dst, size - 1);
    if (!src) return used;
    size_t n = fitting(src, std::strlen(src), size - 1 - used);
    if (n) std::memcpy(dst + used, src, n);
    dst[used + n] = '\0';
    return used + n;
}

extern "C" size_t textLength(const char* s) { return s ? std::strlen(s) : 0; }

extern "C" size_t textCopy(char* dst, size_t size, const char* src) {
    if (!dst || !size) return 0;
    size_t n = src ? fitting(src, std::strlen(src), size - 1) : 0;
    std::memmove(dst, src ? src : "", n);
    dst[n] = '\0';
    return n;
}

extern "C" size_t textTrim(char* s) {
    if (!s) return 0;
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ') --n;
    s[n] = '\0';
    return n;
}

extern "C" void textFree(char* text) { std::free(text); }
