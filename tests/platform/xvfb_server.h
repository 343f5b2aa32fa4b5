// A private virtual X server for tests that need a display: started on a free
// display number, DISPLAY pointed at it, stopped (and DISPLAY restored) when
// the object goes away. Mesa's software renderer is selected for GLX.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class XvfbServer {
public:
    XvfbServer() {
        // Saves the caller's DISPLAY before anything can fail, so the destructor can put it back,
        // or unset it when there was none, whether or not a server ever starts.
        if (const char* d = std::getenv("DISPLAY")) savedDisplay_ = d, hadDisplay_ = true;
        // When Xvfb is absent or the pipe cannot be made, the object keeps an empty display, so
        // Running() is false and the test must check it before relying on a display.
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        // In the child, stdout and stderr go to /dev/null. Xvfb gets the pipe's write end through
        // -displayfd, picks a free display number itself, and writes that number there followed by
        // a newline. _exit(127) runs only if execl fails, and it skips the parent's copied atexit
        // handlers.
        if (pid_ == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes its write end so that read sees end-of-file if the child dies without
        // writing, instead of blocking forever.
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Reads the number one byte at a time up to the newline; for example, "1\n" becomes ":1".
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // An empty number means the server failed to start or report, so Stop reaps the child and
        // the object stays not running.
        if (number.empty()) {
            Stop();
            return;
        }
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    ~XvfbServer() {
        Stop();
        if (hadDisplay_)
            setenv("DISPLAY", savedDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    // Copying is refused because two copies would both signal and wait on one pid and would both
    // restore DISPLAY.
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    // SIGTERM followed by a blocking waitpid means the server has exited and been reaped before
    // this returns. Resetting pid_ makes a second call from the destructor do nothing.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        display_.clear();
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string savedDisplay_;
    bool hadDisplay_ = false;
};
