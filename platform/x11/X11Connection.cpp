// The display connection of this library and the error trapping around it.
//
// Xlib's error handlers are process-wide, and its default ones end the
// process. A plug-in must never end its host, so an error caused by one of
// our requests (a window the host destroyed under us, say) has to reach a
// handler of ours. Installing one for good would be fragile: the host and
// other plug-ins install theirs too, and a handler of ours left installed
// (or chained to) would point into unmapped code once the host unloads this
// plug-in. So ours is in place only while our own Xlib calls run: each span
// of requests (ErrorScope) ends with XSync unless the server has answered its
// last request already, so every error it causes arrives
// while the handler is still there, and the previous handler is put back
// before any toolkit or host code runs (Callout). An error on another
// display that happens to arrive meanwhile (a host using Xlib on another
// thread) is passed to the handler that was installed before.
//
// I/O errors: the global I/O error handler is trapped the same way, and the
// connection gets an exit handler of its own (XSetIOErrorExitHandler), so a
// lost connection marks the backend broken instead of calling exit(). The
// windows then hear Destroy and the connection is closed at the next editor
// idle; a new window opens a new connection.

#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {
namespace {

bool handlersInstalled = false;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;

int onError(Display* display, XErrorEvent* event) {
    if (display && display == backend().display) {
        ++backend().trappedErrors;
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(display, event) : 0;
}

int onIOError(Display* display) {
    if (display && display == backend().display) {
        backend().broken = true;
        return 0;
    }
    return previousIOErrorHandler ? previousIOErrorHandler(display) : 0;
}

void onIOErrorExit(Display* display, void*) {
    if (display == backend().display) backend().broken = true;
}

void installHandlers() {
    previousErrorHandler = XSetErrorHandler(onError);
    previousIOErrorHandler = XSetIOErrorHandler(onIOError);
    handlersInstalled = true;
}

void uninstallHandlers() {
    XSetErrorHandler(previousErrorHandler);
    XSetIOErrorHandler(previousIOErrorHandler);
    previousErrorHandler = nullptr;
    previousIOErrorHandler = nullptr;
    handlersInstalled = false;
}

bool internAtoms(Display* display, Atoms& atoms) {
    char* names[] = {
        const_cast<char*>("XdndAware"),      const_cast<char*>("XdndEnter"),      const_cast<char*>("XdndPosition"),
        const_cast<char*>("XdndStatus"),     const_cast<char*>("XdndLeave"),      const_cast<char*>("XdndDrop"),
        const_cast<char*>("XdndFinished"),   const_cast<char*>("XdndSelection"),  const_cast<char*>("XdndTypeList"),
        const_cast<char*>("XdndActionCopy"), const_cast<char*>("XdndActionMove"), const_cast<char*>("XdndActionLink"),
        const_cast<char*>("text/uri-list"),  const_cast<char*>("ZELTA_DROPPED_FILES"), const_cast<char*>("INCR"),
    };
    Atom values[std::size(names)] = {};
    if (!XInternAtoms(display, names, static_cast<int>(std::size(names)), False, values)) return false;
    atoms = {values[0], values[1], values[2],  values[3],  values[4],  values[5],  values[6],
             values[7], values[8], values[9], values[10], values[11], values[12], values[13], values[14]};
    return true;
}

void closeConnection() {
    Backend& b = backend();
    if (!b.display) return;
    {
        // The handlers must still recognise the display while it closes.
        HandlerInstall handlers;
        XCloseDisplay(b.display);
    }
    b.display = nullptr;
    b.broken = false;
    b.atoms = {};
    b.held = {};
}

}  // namespace

Backend::~Backend() {
    if (!display) return;
    HandlerInstall handlers;
    XCloseDisplay(display);
    display = nullptr;
}

Backend& backend() {
    static Backend state;
    return state;
}

WindowRecord* findWindow(uintptr_t id) {
    auto it = backend().windows.find(id);
    return it == backend().windows.end() ? nullptr : it->second.get();
}

WindowRecord* findWindowByXid(::Window xid) {
    if (xid == 0) return nullptr;
    for (auto& [id, record] : backend().windows)
        if (record->xid == xid) return record.get();
    return nullptr;
}

Display* liveDisplay() {
    const Backend& b = backend();
    return b.broken ? nullptr : b.display;
}

bool ensureConnection() {
    Backend& b = backend();
    if (b.broken && b.busy == 0) retireBrokenConnection();
    if (b.display) return !b.broken;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    b.display = display;
    XSetIOErrorExitHandler(display, onIOErrorExit, nullptr);
    bool ready = false;
    {
        ErrorScope scope;
        ready = internAtoms(display, b.atoms) && scope.sync();
    }
    if (!ready || b.broken) {
        closeConnection();
        return false;
    }
    return true;
}

void closeConnectionIfUnused() {
    Backend& b = backend();
    if (b.display && b.windows.empty() && b.busy == 0) closeConnection();
}

void retireBrokenConnection() {
    Backend& b = backend();
    if (!b.broken || b.busy > 0) return;
    ++b.busy;
    // The server's windows went with the connection: each window hears
    // Destroy as if the host had destroyed it.
    for (uintptr_t after = 0;;) {
        auto it = b.windows.upper_bound(after);
        if (it == b.windows.end()) break;
        after = it->first;
        if (it->second->destroying) continue;
        it->second->destroying = true;
        deliverMessage(after, {MessageKind::Destroy, MouseButton::Left, 0, 0});
        retireWindow(after, false);
    }
    --b.busy;
    b.windows.clear();
    closeConnection();
}

HandlerInstall::HandlerInstall() : owner(!handlersInstalled) {
    if (owner) installHandlers();
}

HandlerInstall::~HandlerInstall() {
    if (owner && handlersInstalled) uninstallHandlers();
}

ErrorScope::ErrorScope() : errorsBefore(backend().trappedErrors) {}

ErrorScope::~ErrorScope() { sync(); }

bool ErrorScope::sync() {
    // When the server has already answered (or reported on) the last request
    // made, nothing is outstanding: every error is in already and a round
    // trip would only cost time. An editor idle that found no event and
    // nothing to redraw thus never waits for the server.
    Display* display = liveDisplay();
    if (display && NextRequest(display) - 1 != LastKnownRequestProcessed(display)) XSync(display, False);
    return backend().trappedErrors == errorsBefore && !backend().broken;
}

Callout::Callout() : reinstall(handlersInstalled) {
    if (reinstall) uninstallHandlers();
}

Callout::~Callout() {
    if (reinstall && !handlersInstalled) installHandlers();
}

}  // namespace zelta::platform::x11
