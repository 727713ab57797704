// SPDX-License-Identifier: MIT
// The other end of a pipe or FIFO that a test reads through: a thread of its own, so that it
// may write more than a pipe holds, writes the bytes and then closes it.
#pragma once

#include <string>
#include <thread>

class WritingThread {
public:
    // Opens the path for writing first: a FIFO's open waits there for its reader.
    WritingThread(const std::string &path, std::string bytes);
    // Takes over fd.
    WritingThread(int fd, std::string bytes);
    // Waits until every byte is written or the reader has gone.
    ~WritingThread();
    WritingThread(const WritingThread &) = delete;
    WritingThread &operator=(const WritingThread &) = delete;

private:
    std::thread thread;
};
