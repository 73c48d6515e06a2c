#pragma once
// A top-level window that stands in for a Linux host's window, for tools
// that open a plug-in's editor the way a host does (the editor benchmark).
// It lives on a display connection of its own, apart from the connection of
// any plug-in, exactly as a host's window would.

#include <cstdint>
#include <memory>

#include "platform/Window.h"

namespace zelta::platform::x11 {

class StandInHost {
public:
    // A mapped window of the given size on $DISPLAY; null when no server
    // answers.
    static std::unique_ptr<StandInHost> open(int32_t width, int32_t height);
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    // The window as a host hands it to the editor-open call (its XID).
    WindowHandle window() const;
    // Marks the whole area of every child window as exposed, as when the
    // host's window is uncovered, and returns once the server has sent the
    // exposure events.
    void exposeChildren();
    // Returns once the server has handled every request of this connection.
    void sync();

private:
    struct Connection;
    explicit StandInHost(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection;
};

}  // namespace zelta::platform::x11
