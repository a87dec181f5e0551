// A private copy of many bytes in memory of its own whose pages are all made
// in one step: for a copy of megabytes, a fault at each page's first touch
// costs more than the copying.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel::platform {

class PrivateCopy {
public:
    PrivateCopy() = default;
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // Makes the copy of `bytes` (once); false when no memory could be had
    // for it.
    bool make(std::string_view bytes);
    std::string_view view() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace quorvel::platform
