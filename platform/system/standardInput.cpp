// SPDX-License-Identifier: MIT
// The buffered standard-input stream, closed at the end of the program.
#include <cstdio>

#include "runtime.h"

// A reader blocked in a read holds the stream's lock, and fclose would wait for that lock
// until input arrives. So the stream is closed only when its lock is free, and the lock is then
// kept: a reader that comes back blocks on it until the process ends, instead of reading a
// closed stream.
void closeStandardInput()
{
    if (ftrylockfile(stdin) == 0)
        std::fclose(stdin);
}
