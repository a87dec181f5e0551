// libsodium behind the league's few needs. sodium_init is called once,
// before the first use, as the library asks.
#include "league/crypto.h"

#include <sodium.h>

#include <stdexcept>

namespace quorvel::league {

namespace {

// The MAC functions read this many bytes through a bare pointer, so a Key of another size must not
// compile.
static_assert(std::tuple_size_v<Key> == crypto_auth_hmacsha256_KEYBYTES);

void ready() {
    // A local static is initialised once, even when several threads come here together.
    // sodium_init returns 1 when the library was ready before, so a negative value alone is a
    // failure.
    static const bool initialised = sodium_init() >= 0;
    if (!initialised) throw std::runtime_error("libsodium cannot be initialised");
}

int variant(bool url_safe) {
    return url_safe ? sodium_base64_VARIANT_URLSAFE_NO_PADDING : sodium_base64_VARIANT_ORIGINAL;
}

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

} // namespace

Key new_key() {
    ready();
    Key key;
    randombytes_buf(key.data(), key.size());
    return key;
}

std::string mac_of(const Key& key, const std::string& bytes) {
    ready();
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, bytes_of(bytes), bytes.size(), key.data());
    return to_base64(std::string(reinterpret_cast<const char*>(mac), sizeof mac));
}

bool mac_matches(const Key& key, const std::string& bytes, const std::string& mac) {
    ready();
    const auto given = from_base64(mac);
    // The verify call reads a MAC of fixed length from its pointer, so a text that decodes to
    // fewer bytes has to be turned away first.
    if (!given || given->size() != crypto_auth_hmacsha256_BYTES) return false;
    return crypto_auth_hmacsha256_verify(bytes_of(*given), bytes_of(bytes), bytes.size(), key.data()) == 0;
}

std::string to_base64(const std::string& bytes, bool url_safe) {
    ready();
    // The length counts the terminating NUL, which the library writes too.
    std::string text(sodium_base64_encoded_len(bytes.size(), variant(url_safe)), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes_of(bytes), bytes.size(), variant(url_safe));
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

std::optional<std::string> from_base64(const std::string& text, bool url_safe) {
    ready();
    // Four characters give three bytes; the 3 added cover the division's rounding down and an
    // empty text.
    std::string bytes(text.size() * 3 / 4 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the library stops at the first character it cannot decode and reports
    // no error, so the end is compared with the text's to refuse anything left over.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.c_str(), text.size(),
                          nullptr, &length, &end, variant(url_safe)) != 0 ||
        end != text.c_str() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::string key_text(const Key& key) { return to_base64(std::string(key.begin(), key.end())); }

std::optional<Key> key_of(const std::string& text) {
    const auto bytes = from_base64(text);
    if (!bytes || bytes->size() != std::tuple_size_v<Key>) return std::nullopt;
    Key key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

std::string checksum_of(const std::string& bytes) {
    ready();
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, bytes_of(bytes), bytes.size());
    return std::string(reinterpret_cast<const char*>(hash), 4);
}

} // namespace quorvel::league
