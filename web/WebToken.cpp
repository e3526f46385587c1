/*
 * Makes pairing tokens from getrandom and turns a token into its verifier. The verifier is built
 * by parsing the 32 hex digits back into 16 bytes and hashing those bytes with SHA-256. A
 * presented token is checked by recomputing its verifier and comparing it with the stored one.
 * Because the bytes are hashed and not the text, "AB…" and "ab…" give the same verifier.
 */
#include "web/WebToken.h"

#include <sys/random.h>

#include <QCryptographicHash>
#include <array>
#include <cerrno>
#include <cstdint>

#include "common/HexDigit.h"

namespace zorva {

namespace {

constexpr std::string_view VERIFIER_PREFIX = "sha256:";
constexpr std::size_t DIGEST_BYTES = 32;

// Each pair of digits is read high nibble first, so "a5" becomes 0xA5. Any other length, or any
// digit with a negative value, refuses the whole token.
std::optional<std::array<std::uint8_t, WEB_TOKEN_BYTES>> ParseToken(std::string_view token) {
    if (token.size() != WEB_TOKEN_DIGITS)
        return std::nullopt;
    std::array<std::uint8_t, WEB_TOKEN_BYTES> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigitValue(token[2 * i]);
        const int low = HexDigitValue(token[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

// Writes lower-case digits, high nibble first, two for each byte: 0xA5 becomes "a5".
std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::optional<std::string> MakeWebToken() {
    std::array<std::uint8_t, WEB_TOKEN_BYTES> bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so the loop carries on from `filled`. It
    // retries on EINTR and gives up on any other error, so a partly filled token is never
    // returned.
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    return Hex(bytes.data(), bytes.size());
}

std::string WebTokenVerifier(std::string_view token) {
    const auto bytes = ParseToken(token);
    if (!bytes)
        return {};
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())),
        QCryptographicHash::Sha256);
    // 7 prefix characters and 64 digits, 71 in all.
    return std::string(VERIFIER_PREFIX) +
           Hex(reinterpret_cast<const std::uint8_t*>(digest.constData()),
               static_cast<std::size_t>(digest.size()));
}

bool VerifyWebToken(std::string_view presented, std::string_view verifier) {
    // Only the shape is checked here. Stray characters among the digits simply fail the comparison
    // below.
    if (verifier.size() != VERIFIER_PREFIX.size() + 2 * DIGEST_BYTES ||
        verifier.substr(0, VERIFIER_PREFIX.size()) != VERIFIER_PREFIX)
        return false;
    const std::string expected = WebTokenVerifier(presented);
    // A malformed presented token gives an empty expected verifier, which is refused here by its
    // length.
    if (expected.size() != verifier.size())
        return false;
    // Every byte is compared, whatever differs first: the time says nothing
    // about how much of a guess was right. Hex case does not count.
    unsigned difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only A–F are folded, so upper-case digits in the stored verifier still match. The prefix
        // has already matched exactly.
        const auto lower = [](char c) {
            return static_cast<unsigned char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        };
        difference |= static_cast<unsigned>(lower(expected[i]) ^ lower(verifier[i]));
    }
    return difference == 0;
}

}  // namespace zorva
