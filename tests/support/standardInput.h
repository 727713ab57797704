// SPDX-License-Identifier: MIT
// Standard input taken from another file for a while, as a reader of it sees a pipeline.
#pragma once

// From construction to destruction standard input reads from fd, which this takes over;
// afterwards it reads from where it did before. The stream's end and error marks are cleared
// both times, so that a reader starts afresh.
class StandardInputFrom {
public:
    explicit StandardInputFrom(int fd);
    ~StandardInputFrom();
    StandardInputFrom(const StandardInputFrom &) = delete;
    StandardInputFrom &operator=(const StandardInputFrom &) = delete;

private:
    int saved;
};
