/*
 * Binds the EvdevIO layer to the real system calls and keeps the layer in use, which Evdev_GetIO
 * hands to the gamepad code. Each method passes its arguments to open, close, access, ioctl, fcntl
 * or read and returns their result unchanged, so failures come back as negative returns.
 */
#include "engine/platform/evdev_io.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class SystemEvdevIO final : public EvdevIO {
public:
    int Open(const char* path) override { return ::open(path, O_RDONLY); }
    void Close(int fd) override {
        if (fd >= 0) ::close(fd);
    }
    bool PathExists(const char* path) override { return ::access(path, F_OK) == 0; }
    // EVIOCGBIT carries the buffer size in the request, so the kernel writes no more than size
    // bytes into out.
    int GetBits(int fd, int type, void* out, int size) override { return ::ioctl(fd, EVIOCGBIT(type, size), out); }
    int GetId(int fd, input_id* out) override { return ::ioctl(fd, EVIOCGID, out); }
    int GetName(int fd, char* out, int size) override { return ::ioctl(fd, EVIOCGNAME(size), out); }
    int GetAbs(int fd, int code, input_absinfo* out) override { return ::ioctl(fd, EVIOCGABS(code), out); }
    int SetNonBlocking(int fd) override { return ::fcntl(fd, F_SETFL, O_NONBLOCK); }
    long Read(int fd, void* out, size_t size) override { return static_cast<long>(::read(fd, out, size)); }
};

// The system layer lives for the whole program, so it can always be restored.
SystemEvdevIO s_SystemIO;
EvdevIO* s_IO = &s_SystemIO;

}  // namespace

EvdevIO& Evdev_GetIO() { return *s_IO; }

// A null argument falls back to the system layer, so s_IO is never null.
void Evdev_SetIO(EvdevIO* io) { s_IO = io != nullptr ? io : &s_SystemIO; }
