// The small layer between the gamepad code and the Linux input event
// devices: opening, the capability, identity, name and absolute-axis
// queries, non-blocking mode and reads. The system implementation talks to
// /dev/input through open, ioctl and read; tests install their own devices.
#pragma once

#include <cstddef>
#include <cstdint>

struct input_id;
struct input_absinfo;

class EvdevIO {
public:
    virtual ~EvdevIO() = default;
    // A read-only descriptor for the path, or a negative value.
    virtual int Open(const char* path) = 0;
    virtual void Close(int fd) = 0;
    // True while the path exists.
    virtual bool PathExists(const char* path) = 0;
    // EVIOCGBIT(type, size): the bytes written, negative on failure. Type 0
    // asks for the event types.
    virtual int GetBits(int fd, int type, void* out, int size) = 0;
    // EVIOCGID: 0 on success, negative on failure.
    virtual int GetId(int fd, input_id* out) = 0;
    // EVIOCGNAME(size): the bytes written, negative on failure.
    virtual int GetName(int fd, char* out, int size) = 0;
    // EVIOCGABS(code): 0 on success, negative on failure.
    virtual int GetAbs(int fd, int code, input_absinfo* out) = 0;
    // O_NONBLOCK on the descriptor: 0 on success.
    virtual int SetNonBlocking(int fd) = 0;
    // Up to size bytes of input_event records; 0 or negative when nothing
    // is pending or on error.
    virtual long Read(int fd, void* out, size_t size) = 0;
};

// The layer in use: the system one unless a test installed another.
EvdevIO& Evdev_GetIO();
// Installs a layer (null restores the system one). The caller keeps it alive
// while installed.
void Evdev_SetIO(EvdevIO* io);
