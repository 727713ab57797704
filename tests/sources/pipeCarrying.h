// SPDX-License-Identifier: MIT
// A pipe whose bytes come in pieces, as a writer that writes now and then gives them.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

// Writes each piece into a pipe once the one before it has been read (a piece of up to 4096
// bytes then comes whole with one read), from a thread of its own (a piece may exceed the
// pipe's size), then closes the write end; returns the read end, which the reader may move
// to another descriptor.
HFILE pipeCarrying(const std::vector<std::string> &pieces);
