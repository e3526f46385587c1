#pragma once
// The pairing token: 128 random bits, shown to a phone once as 32 hex
// digits, stored only as a verifier ("sha256:" and the hex SHA-256 of the
// 16 bytes). 128 random bits need no slow hash: nobody can search them.
// Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zorva {

inline constexpr std::size_t WEB_TOKEN_BYTES = 16;
inline constexpr std::size_t WEB_TOKEN_DIGITS = 2 * WEB_TOKEN_BYTES;

// A fresh token from the system's random source; nullopt when it fails.
std::optional<std::string> MakeWebToken();

// "sha256:<64 hex digits>", or empty for a text that is not a token.
std::string WebTokenVerifier(std::string_view token);

// True when `presented` is a token whose verifier is `verifier`. The
// digests are compared in constant time; a malformed token or verifier is
// refused.
bool VerifyWebToken(std::string_view presented, std::string_view verifier);

}  // namespace zorva
