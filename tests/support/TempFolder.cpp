#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <stdexcept>

#include "tests/support/writer/GameWriter.h"

TTempFolder::TTempFolder(const std::string& prefix) : path_(writer::MakeTempFolder(prefix)) {
    path_.pop_back();
}

TTempFolder::~TTempFolder() {
    writer::RemoveFolder(path_);
}

std::string TTempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = File(name);
    writer::WriteBytes(p, bytes);
    return p;
}

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
}

bool ReturnsWithoutWaiting(const std::string& fifo, const std::function<void()>& f) {
    std::future<void> done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Both ends at once wake an open waiting for either; closing again ends a read with end of file.
    // A writer that outlives the reader would get SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    char buf[4096];
    for (int i = 0; i < 20 && done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i)
        while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
        }
    if (fd >= 0) ::close(fd);
    done.wait();
    return false;
}
