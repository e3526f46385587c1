/*
 * Checks token creation and verification. Tokens are 32 hex digits; the stored verifier is
 * "sha256:" and the hex hash of the sixteen decoded bytes. Verification hashes the presented token
 * the same way and compares the result with the verifier.
 */
#include "web/WebToken.h"

#include <gtest/gtest.h>

#include <set>

namespace zorva {
namespace {

constexpr const char* TOKEN = "00112233445566778899aabbccddeeff";
// sha256 of the sixteen bytes 00 11 22 ... ff (not of the 32 characters).
constexpr const char* VERIFIER =
    "sha256:a8faed6abbf35c12a4b26e40f6feb19d736d90045c83b9f9a31f638d323e6811";

// Sixty-four fresh tokens must be lowercase hex of the expected length and all distinct. Each must
// also verify against its own verifier, which ties MakeWebToken to WebTokenVerifier.
TEST(WebToken, MadeTokensAre32HexDigitsAndNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto token = MakeWebToken();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->size(), WEB_TOKEN_DIGITS);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos) << *token;
        EXPECT_TRUE(seen.insert(*token).second);
        EXPECT_TRUE(VerifyWebToken(*token, WebTokenVerifier(*token)));
    }
}

// Uppercase digits give the same verifier, because the digits are decoded to bytes before hashing.
TEST(WebToken, VerifierIsTheSha256OfTheSixteenBytes) {
    EXPECT_EQ(WebTokenVerifier(TOKEN), VERIFIER);
    EXPECT_EQ(WebTokenVerifier("00112233445566778899AABBCCDDEEFF"), VERIFIER);
}

TEST(WebToken, OnlyTheRightTokenPasses) {
    struct Case {
        const char* presented;
        const char* verifier;
        bool passes;
    };
    // The presented token must be exactly 32 hex digits in either case. The verifier must carry
    // the sha256 prefix and a full-length hash, whose hex case does not matter.
    const Case cases[] = {
        {TOKEN, VERIFIER, true},
        {"00112233445566778899AABBCCDDEEFF", VERIFIER, true},
        {"00112233445566778899aabbccddeefe", VERIFIER, false},  // last bit
        {"00112233445566778899aabbccddeef", VERIFIER, false},   // a digit short
        {"00112233445566778899aabbccddeeff0", VERIFIER, false},
        {"0011223344556677889zaabbccddeeff", VERIFIER, false},  // not hex
        {"", VERIFIER, false},
        // The store holds a verifier, so the token itself never passes as one.
        {TOKEN, TOKEN, false},
        {TOKEN, "", false},
        {TOKEN, "sha1:a8faed6abbf35c12a4b26e40f6feb19d736d90045c83b9f9a31f638d323e6811", false},
        {TOKEN, "sha256:a8faed6abbf35c12a4b26e40f6feb19d736d90045c83b9f9a31f638d323e681", false},
        {TOKEN, "sha256:A8FAED6ABBF35C12A4B26E40F6FEB19D736D90045C83B9F9A31F638D323E6811", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifyWebToken(c.presented, c.verifier), c.passes)
            << c.presented << " / " << c.verifier;
}

// Text that does not decode to sixteen bytes yields an empty verifier, and no presented token
// matches an empty verifier.
TEST(WebToken, MalformedTextHasNoVerifier) {
    EXPECT_EQ(WebTokenVerifier("xyz"), "");
    EXPECT_EQ(WebTokenVerifier(""), "");
}

}  // namespace
}  // namespace zorva
