// SPDX-License-Identifier: MIT
// -respawn: a child that ended by itself starts again after a pause that grows while its runs
// keep failing quickly, so that a server that cannot start does not spin.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sources/sources.h"

namespace {

constexpr ULONG firstPauseMs = 1000;
constexpr ULONG longestPauseMs = 60000;
constexpr ULONG longRunMs = 10000;

std::mutex respawnLock;
std::condition_variable respawnCancelled;
backOff respawnState{};
ULONG respawnGeneration = 0;

} // namespace

ULONG nextPause(backOff *state, ULONG ranMs)
{
    if (state->lastPauseMs == 0 || ranMs >= longRunMs) {
        state->lastPauseMs = firstPauseMs;
    } else {
        state->lastPauseMs = std::min(state->lastPauseMs * 2, longestPauseMs);
    }
    return state->lastPauseMs;
}

void resetRespawn()
{
    std::lock_guard respawn(respawnLock);
    respawnState = backOff{};
}

void cancelRespawn()
{
    std::lock_guard respawn(respawnLock);
    ++respawnGeneration;
    respawnCancelled.notify_all();
}

void respawnAfterPause(HWND hwndEdit, ULONG ranMs)
{
    std::unique_lock respawn(respawnLock);
    const ULONG generation = respawnGeneration;
    const auto pause = std::chrono::milliseconds(nextPause(&respawnState, ranMs));
    if (!respawnCancelled.wait_for(respawn, pause, [generation] { return respawnGeneration != generation; })) {
        respawn.unlock();
        postRestart(hwndEdit);
    }
}
