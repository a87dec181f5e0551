// The copy in anonymous memory mapped with MAP_POPULATE.
#include "platform/private_copy.h"

#include <sys/mman.h>

#include <cstring>

namespace quorvel::platform {

// Maps anonymous memory for the bytes, copies them in and holds it until the destructor unmaps it;
// a second call after a success, or empty input, returns false and changes nothing.
bool PrivateCopy::make(std::string_view bytes) {
    if (data_ || bytes.empty()) return false;
    void* memory =
        mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) return false;
    data_ = static_cast<char*>(memory);
    size_ = bytes.size();
    std::memcpy(data_, bytes.data(), size_);
    return true;
}

PrivateCopy::~PrivateCopy() {
    if (data_) munmap(data_, size_);
}

} // namespace quorvel::platform
