#pragma once
// Copying zero-terminated texts into the buffers a host hands over. Any thread.

#include <cstddef>
#include <cstring>

namespace zelta {

// Copies a zero-terminated text, terminator included.
inline void copyText(char* destination, const char* source) {
    std::memcpy(destination, source, std::strlen(source) + 1);
}

// Copies at most `capacity - 1` characters and always terminates: program
// names from a host that ignores the interface's length limit are cut instead
// of overrunning the effect's buffer.
inline void copyTextBounded(char* destination, const char* source, std::size_t capacity) {
    std::size_t length = 0;
    while (length + 1 < capacity && source[length] != '\0') ++length;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

}  // namespace zelta
