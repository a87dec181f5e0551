// What the league takes from libsodium: the links' secret keys, the MAC of
// a packet (HMAC-SHA256), base64 both ways, and a short checksum for the
// join code. Nothing of it is written here by hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::league {

using Key = std::array<std::uint8_t, 32>;

// A fresh random key.
Key new_key();

// The MAC of the bytes under the key, in base64.
std::string mac_of(const Key& key, const std::string& bytes);
// The MAC in base64 is the bytes' under the key, compared in constant time.
bool mac_matches(const Key& key, const std::string& bytes, const std::string& mac);

// Base64 with '+' and '/' and padding (state file, packets), or URL-safe
// without padding (the join code, which a sysop copies).
std::string to_base64(const std::string& bytes, bool url_safe = false);
std::optional<std::string> from_base64(const std::string& text, bool url_safe = false);

std::string key_text(const Key& key);
std::optional<Key> key_of(const std::string& text);

// The first four bytes of the SHA-256 of the bytes.
std::string checksum_of(const std::string& bytes);

} // namespace quorvel::league
