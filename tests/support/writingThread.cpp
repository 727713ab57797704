// SPDX-License-Identifier: MIT
#include "tests/support/writingThread.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Both constructors hand the bytes to a thread that runs this loop and then closes the descriptor,
// which gives the reader its end of data; the destructor joins that thread.
void writeAll(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            break;
        }
        // write may take only a part: if 60 of 100 bytes go, the next round offers the other 40.
        done += static_cast<size_t>(put);
    }
    close(fd);
}

} // namespace

WritingThread::WritingThread(const std::string &path, std::string bytes)
    : thread([path, bytes = std::move(bytes)] { writeAll(open(path.c_str(), O_WRONLY | O_CLOEXEC), bytes); })
{
}

WritingThread::WritingThread(int fd, std::string bytes)
    : thread([fd, bytes = std::move(bytes)] { writeAll(fd, bytes); })
{
}

WritingThread::~WritingThread() { thread.join(); }
