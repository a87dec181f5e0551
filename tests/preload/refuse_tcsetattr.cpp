// Loaded into the program by an end-to-end test (LD_PRELOAD): every
// terminal but standard input refuses new settings, as a line whose driver
// rejects them does.
#include <dlfcn.h>
#include <termios.h>

#include <cerrno>

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
    if (fd != 0) {
        errno = EIO;
        return -1;
    }
    using Real = int (*)(int, int, const termios*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
    return real(fd, when, settings);
}
