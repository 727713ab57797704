// SPDX-License-Identifier: MIT
#include "tests/support/standardInput.h"

#include <unistd.h>

#include <cstdio>

// Puts fd in descriptor 0's place with dup2, keeping a duplicate of the old input for the
// destructor to restore.
StandardInputFrom::StandardInputFrom(int fd) : saved(dup(STDIN_FILENO))
{
    dup2(fd, STDIN_FILENO);
    close(fd);
    std::clearerr(stdin);
}

StandardInputFrom::~StandardInputFrom()
{
    dup2(saved, STDIN_FILENO);
    close(saved);
    std::clearerr(stdin);
}
