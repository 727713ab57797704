// SPDX-License-Identifier: MIT
// The table of windows. Posting looks windows up from any thread, often: a shared lock and a
// shared_ptr copy, nothing allocated.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "handles.h"
#include "window.h"

namespace {

struct WindowTable {
    std::shared_mutex lock;
    std::map<HWND, std::shared_ptr<windowing::Window>> windows; // handles grow: creation order
    std::unordered_map<const QWidget *, HWND> byWidget;
};

// Never destroyed: threads that end while the process exits may still look a window up.
WindowTable &table()
{
    static auto *instance = new WindowTable;
    return *instance;
}

} // namespace

namespace windowing {

HWND createWindow(const char *windowClass, PFNWP proc, QWidget *widget, HWND parent, HWND owner, ULONG id, ULONG style)
{
    auto window = std::make_shared<Window>();
    window->hwnd = nextHandle();
    window->windowClass = windowClass != nullptr ? windowClass : "";
    window->proc.store(proc);
    window->thread = std::this_thread::get_id();
    window->widget = widget;
    window->parent = parent;
    window->owner = owner;
    window->id = id;
    window->style = style;
    const HWND hwnd = window->hwnd;
    {
        std::unique_lock guard(table().lock);
        table().windows.emplace(hwnd, std::move(window));
        if (widget != nullptr)
            table().byWidget[widget] = hwnd;
    }
    // A widget that Qt deletes on its own (with its parent) takes its record along.
    if (widget != nullptr)
        QObject::connect(widget, &QObject::destroyed, [hwnd] { destroyWindowRecord(hwnd); });
    return hwnd;
}

namespace {

std::atomic<std::uint64_t> generation{1};

// Every line of output is looked up a few times on its way into the view, by the reader and by
// the view's thread: a small per-thread cache spares the shared lock, whose cache line the two
// cores would otherwise pass back and forth. Destroying a record empties every cache.
struct CachedWindow {
    std::uint64_t generation = 0;
    std::shared_ptr<Window> window;
};
thread_local CachedWindow cachedWindows[4];

} // namespace

std::uint64_t tableGeneration() { return generation.load(std::memory_order_acquire); }

void invalidateLookups() { generation.fetch_add(1, std::memory_order_acq_rel); }

std::shared_ptr<Window> findWindow(HWND hwnd)
{
    const std::uint64_t current = tableGeneration();
    CachedWindow &slot = cachedWindows[hwnd % std::size(cachedWindows)];
    if (slot.generation == current && slot.window && slot.window->hwnd == hwnd)
        return slot.window;
    std::shared_lock guard(table().lock);
    const auto found = table().windows.find(hwnd);
    if (found == table().windows.end())
        return nullptr;
    slot = {current, found->second};
    return found->second;
}

std::shared_ptr<Window> knownWindow(HWND hwnd)
{
    std::shared_ptr<Window> window = findWindow(hwnd);
    if (!window)
        setLastError("invalid window handle: ");
    return window;
}

void destroyWindowRecord(HWND hwnd)
{
    std::unique_lock guard(table().lock);
    const auto found = table().windows.find(hwnd);
    if (found == table().windows.end())
        return;
    for (auto entry = table().byWidget.begin(); entry != table().byWidget.end();) {
        if (entry->second == hwnd)
            entry = table().byWidget.erase(entry);
        else
            ++entry;
    }
    table().windows.erase(found);
    // After the erase: a look-up that cached the record meanwhile holds an older count.
    invalidateLookups();
}

HWND windowFromWidget(const QWidget *widget)
{
    std::shared_lock guard(table().lock);
    const auto found = table().byWidget.find(widget);
    return found == table().byWidget.end() ? NULLHANDLE : found->second;
}

std::vector<HWND> childWindows(HWND hwnd)
{
    std::vector<HWND> children;
    std::shared_lock guard(table().lock);
    for (const auto &[handle, window] : table().windows) {
        if (window->parent == hwnd)
            children.push_back(handle);
    }
    return children;
}

HWND windowRelative(HWND hwnd, bool wantOwner)
{
    std::shared_lock guard(table().lock);
    const auto found = table().windows.find(hwnd);
    if (found == table().windows.end())
        return NULLHANDLE;
    return wantOwner ? found->second->owner : found->second->parent;
}

bool setWindowParent(HWND hwnd, HWND parent)
{
    std::unique_lock guard(table().lock);
    const auto found = table().windows.find(hwnd);
    if (found == table().windows.end())
        return false;
    found->second->parent = parent;
    return true;
}

} // namespace windowing
