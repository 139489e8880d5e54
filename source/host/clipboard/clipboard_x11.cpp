// The clipboard on the X11 selection protocol. The program's thread hands one request at a time
// to the module's thread and waits for its answer; that thread alone uses the connection, and
// between requests it serves the programs that ask for what the program owns.
// Kept out of the unity build: the X headers' macros would reach the other files.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "host/clipboard/clipboard.h"

namespace {

using hcb_clock = std::chrono::steady_clock;
using hcb_bytes = std::shared_ptr<const std::vector<uint8_t>>;
constexpr auto kSilence = std::chrono::seconds(HCB_SILENCE_SECONDS);
// More than any property holds: a property is read whole.
constexpr long kWholeProperty = 0x1FFFFFFF;

// The X error handler is one for the whole process: errors on the module's connection (a window
// that went away in the middle of a transfer) are ignored, the others go to the handler before.
std::atomic<Display*> hcb_error_display{nullptr};
XErrorHandler hcb_previous_handler = nullptr;

int hcb_error_ignore(Display* display, XErrorEvent* error) {
    if (display == hcb_error_display.load()) return 0;
    return hcb_previous_handler ? hcb_previous_handler(display, error) : 0;
}

// So is the handler of a lost connection, whose default ends the process: when the server goes,
// SDL's connection ends the program on its own thread, while the module's returns (its exit
// handler marks the connection broken) and its thread ends without a word.
XIOErrorHandler hcb_previous_io_handler = nullptr;

int hcb_io_error_return(Display* display) {
    if (display == hcb_error_display.load()) return 0;
    return hcb_previous_io_handler ? hcb_previous_io_handler(display) : 0;
}

enum hcb_request {
    HCB_REQUEST_NONE,
    HCB_REQUEST_OWN,
    HCB_REQUEST_OWNED,
    HCB_REQUEST_TARGETS,
    HCB_REQUEST_READ,
    HCB_REQUEST_QUIT
};

// What another program reads in pieces (INCR): the next piece goes when it deleted the last.
struct hcb_transfer {
    Window requestor;
    Atom property;
    Atom type;
    hcb_bytes bytes;
    size_t offset;
    hcb_clock::time_point deadline;
};

struct hcb_connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, timestamp = 0, multiple = 0, incr = 0, atom_pair = 0, manager = 0,
         save_targets = 0, property = 0, stamp = 0;
    int wake[2] = {-1, -1};
    size_t piece = 0; // the most bytes written to a property at once
    std::thread thread;

    // The request and its answer, under the mutex.
    std::mutex mutex;
    std::condition_variable answered;
    hcb_request request = HCB_REQUEST_NONE;
    bool keep = false;
    std::string target;
    std::vector<hcb_format> formats;
    bool done = false;
    hcb_answer answer = HCB_NOTHING;
    std::vector<uint8_t> data;
    std::vector<std::string> names;
    std::atomic<bool> broken{false};  // the server went away
    std::atomic<uint32_t> changes{0}; // times the clipboard changed hands
    int fixes_event = -1;             // the XFixes event base: owner changes are told
    bool gone = false;                // and the thread with it (under the mutex)

    // The thread's own from here on.
    hcb_request active = HCB_REQUEST_NONE;
    std::vector<std::pair<Atom, hcb_bytes>> offered;
    bool owned = false;
    Time owned_since = CurrentTime;
    std::vector<hcb_transfer> transfers;
    Atom asked = None; // the target of the read under way
    Window asked_of = None;
    bool pieces = false; // the read under way comes in pieces
    bool saving = false; // a clipboard manager is taking the content
    std::vector<uint8_t> received;
    int received_format = 8;
    hcb_clock::time_point deadline;
    Window silent_owner = None;
    bool stop = false;
};

hcb_connection* hcb_link = nullptr;

std::string hcb_atom_name(Display* display, Atom atom) {
    char* name = atom ? XGetAtomName(display, atom) : nullptr;
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
}

// Hands the active request's answer to the waiting caller.
void hcb_finish(hcb_connection* c, hcb_answer answer) {
    std::vector<std::string> names;
    if (answer == HCB_DONE && c->active == HCB_REQUEST_TARGETS) {
        const auto* atoms = reinterpret_cast<const long*>(c->received.data());
        const size_t count = c->received_format == 32 ? c->received.size() / sizeof(long) : 0;
        for (size_t i = 0; i < count; ++i) names.push_back(hcb_atom_name(c->display, Atom(atoms[i])));
    }
    if (answer != HCB_DONE) c->received.clear();
    if (c->active == HCB_REQUEST_QUIT) c->stop = true;
    c->active = HCB_REQUEST_NONE;
    c->asked = None;
    c->saving = false;
    std::lock_guard<std::mutex> lock(c->mutex);
    c->answer = answer;
    c->data = std::move(c->received);
    c->received.clear();
    c->names = std::move(names);
    c->done = true;
    c->answered.notify_one();
}

// A property of a window read whole, and deleted when `remove`; its type (None when it is not
// there), the bytes as Xlib gives them (32-bit items as longs) and their format.
Atom hcb_property_read(hcb_connection* c, Window window, Atom property, bool remove, std::vector<uint8_t>* out,
                       int* format) {
    Atom type = None;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    *format = 8;
    if (XGetWindowProperty(c->display, window, property, 0, kWholeProperty, remove ? True : False, AnyPropertyType,
                           &type, format, &count, &after, &bytes) != Success)
        return None;
    const size_t unit = *format == 32 ? sizeof(long) : size_t(*format / 8);
    if (bytes) out->insert(out->end(), bytes, bytes + count * unit);
    if (bytes) XFree(bytes);
    return type;
}

// Server time for taking the clipboard: an empty append to the window's own property stamps it.
Time hcb_server_time(hcb_connection* c) {
    XChangeProperty(c->display, c->window, c->stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(
        c->display, &event,
        [](Display*, XEvent* e, XPointer link) {
            const auto* k = reinterpret_cast<const hcb_connection*>(link);
            return Bool(e->type == PropertyNotify && e->xproperty.window == k->window && e->xproperty.atom == k->stamp);
        },
        reinterpret_cast<XPointer>(c));
    return event.xproperty.time;
}

void hcb_own(hcb_connection* c, std::vector<hcb_format> formats) {
    c->offered.clear();
    for (hcb_format& f : formats)
        c->offered.emplace_back(XInternAtom(c->display, f.target.c_str(), False),
                                std::make_shared<const std::vector<uint8_t>>(std::move(f.bytes)));
    c->owned_since = hcb_server_time(c);
    if (c->broken) return;
    XSetSelectionOwner(c->display, c->clipboard, c->window, c->owned_since);
    c->owned = XGetSelectionOwner(c->display, c->clipboard) == c->window;
    hcb_finish(c, c->owned ? HCB_DONE : HCB_NOTHING);
}

// The targets offered, as a property holds them.
std::vector<long> hcb_offered_atoms(const hcb_connection* c) {
    std::vector<long> atoms{long(c->targets), long(c->timestamp), long(c->multiple)};
    for (const auto& [atom, bytes] : c->offered) atoms.push_back(long(atom));
    return atoms;
}

// Asks the clipboard's owner for a target; the answer comes as events.
void hcb_ask(hcb_connection* c, Atom target) {
    const Window owner = XGetSelectionOwner(c->display, c->clipboard);
    if (owner == None) return hcb_finish(c, HCB_NOTHING);
    if (target == c->targets && owner == c->silent_owner) return hcb_finish(c, HCB_NO_ANSWER);
    c->asked = target;
    c->asked_of = owner;
    c->pieces = false;
    c->received.clear();
    XDeleteProperty(c->display, c->window, c->property);
    XConvertSelection(c->display, c->clipboard, target, c->property, c->window, CurrentTime);
    c->deadline = hcb_clock::now() + kSilence;
}

// Answers from what the program owns, without a round trip through the server.
void hcb_answer_own(hcb_connection* c, Atom target) {
    if (target == c->targets) {
        const std::vector<long> atoms = hcb_offered_atoms(c);
        const auto* bytes = reinterpret_cast<const uint8_t*>(atoms.data());
        c->received.assign(bytes, bytes + atoms.size() * sizeof(long));
        c->received_format = 32;
        return hcb_finish(c, HCB_DONE);
    }
    for (const auto& [atom, bytes] : c->offered)
        if (atom == target) {
            c->received = *bytes;
            return hcb_finish(c, HCB_DONE);
        }
    hcb_finish(c, HCB_NOTHING);
}

void hcb_request_take(hcb_connection* c) {
    char drained[64];
    while (read(c->wake[0], drained, sizeof drained) > 0) {}
    std::unique_lock<std::mutex> lock(c->mutex);
    const hcb_request request = c->request;
    if (request == HCB_REQUEST_NONE) return;
    c->request = HCB_REQUEST_NONE;
    c->active = request;
    std::vector<hcb_format> formats = std::move(c->formats);
    const std::string target = c->target;
    const bool keep = c->keep;
    lock.unlock();
    switch (request) {
    case HCB_REQUEST_OWN: return hcb_own(c, std::move(formats));
    case HCB_REQUEST_OWNED: return hcb_finish(c, c->owned ? HCB_DONE : HCB_NOTHING);
    case HCB_REQUEST_TARGETS:
    case HCB_REQUEST_READ: {
        const Atom atom = request == HCB_REQUEST_TARGETS ? c->targets : XInternAtom(c->display, target.c_str(), False);
        return c->owned ? hcb_answer_own(c, atom) : hcb_ask(c, atom);
    }
    case HCB_REQUEST_QUIT:
        if (keep && c->owned && XGetSelectionOwner(c->display, c->manager) != None) {
            const std::vector<long> atoms = hcb_offered_atoms(c);
            XChangeProperty(c->display, c->window, c->property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
            XConvertSelection(c->display, c->manager, c->save_targets, c->property, c->window, c->owned_since);
            c->saving = true;
            c->deadline = hcb_clock::now() + kSilence;
            return;
        }
        return hcb_finish(c, HCB_DONE);
    case HCB_REQUEST_NONE: return;
    }
}

// Writes one target for another program's window; false when the program does not offer it.
bool hcb_serve(hcb_connection* c, Window requestor, Atom target, Atom property) {
    Display* d = c->display;
    if (target == c->targets) {
        const std::vector<long> atoms = hcb_offered_atoms(c);
        XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        return true;
    }
    if (target == c->timestamp) {
        const long time = long(c->owned_since);
        XChangeProperty(d, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    const auto found =
        std::find_if(c->offered.begin(), c->offered.end(), [&](const auto& f) { return f.first == target; });
    if (found == c->offered.end()) return false;
    const hcb_bytes& bytes = found->second;
    if (bytes->size() <= c->piece) {
        XChangeProperty(d, requestor, property, target, 8, PropModeReplace, bytes->data(), int(bytes->size()));
        return true;
    }
    // In pieces: the size first, then a piece each time the requestor deletes the property.
    XSelectInput(d, requestor, PropertyChangeMask);
    const long size = long(bytes->size());
    XChangeProperty(d, requestor, property, c->incr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size),
                    1);
    c->transfers.push_back({requestor, property, target, bytes, 0, hcb_clock::now() + kSilence});
    return true;
}

void hcb_selection_request(hcb_connection* c, const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = c->display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    // An old client names no property: the target stands for it.
    const Atom property = r.property == None ? r.target : r.property;
    const bool current = r.time == CurrentTime || r.time >= c->owned_since;
    if (r.selection == c->clipboard && c->owned && current) {
        if (r.target == c->multiple) {
            // Pairs of target and property; a pair the program cannot serve gets None.
            std::vector<uint8_t> pairs;
            int format = 0;
            if (hcb_property_read(c, r.requestor, property, false, &pairs, &format) != None && format == 32) {
                auto* pair = reinterpret_cast<long*>(pairs.data());
                const size_t count = pairs.size() / sizeof(long) / 2;
                for (size_t i = 0; i < count; ++i)
                    if (Atom(pair[2 * i]) == c->multiple ||
                        !hcb_serve(c, r.requestor, Atom(pair[2 * i]), Atom(pair[2 * i + 1])))
                        pair[2 * i + 1] = None;
                XChangeProperty(c->display, r.requestor, property, c->atom_pair, 32, PropModeReplace, pairs.data(),
                                int(count * 2));
                reply.property = property;
            }
        } else if (hcb_serve(c, r.requestor, r.target, property)) {
            reply.property = property;
        }
    }
    XSendEvent(c->display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    if (c->saving) c->deadline = hcb_clock::now() + kSilence;
}

// Whether data of the type answers the question: data comes typed as asked (an owner that hands
// the same data whatever it is asked for gives its own type), a list of targets as atoms.
bool hcb_type_answers(const hcb_connection* c, Atom type) {
    return c->asked == c->targets ? type == XA_ATOM || type == c->targets : type == c->asked;
}

// The answer to the program's own question, or the clipboard manager's to its save.
void hcb_selection_notify(hcb_connection* c, const XSelectionEvent& n) {
    if (n.requestor != c->window) return;
    if (c->saving && n.selection == c->manager) return hcb_finish(c, HCB_DONE);
    if (c->asked == None || n.selection != c->clipboard || n.target != c->asked || c->pieces) return;
    if (n.property == None) return hcb_finish(c, HCB_NOTHING);
    const Atom type = hcb_property_read(c, c->window, c->property, true, &c->received, &c->received_format);
    if (type == None) return hcb_finish(c, HCB_NOTHING);
    if (type != c->incr) {
        if (!hcb_type_answers(c, type)) return hcb_finish(c, HCB_NOTHING);
        if (c->asked_of == c->silent_owner) c->silent_owner = None;
        return hcb_finish(c, HCB_DONE);
    }
    // The property's deletion asked for the first piece.
    c->received.clear();
    c->pieces = true;
    c->deadline = hcb_clock::now() + kSilence;
}

void hcb_property_notify(hcb_connection* c, const XPropertyEvent& p) {
    if (p.window == c->window && p.atom == c->property && p.state == PropertyNewValue && c->pieces) {
        std::vector<uint8_t> piece;
        int format = 8;
        const Atom type = hcb_property_read(c, c->window, c->property, true, &piece, &format);
        if (type == None) return;
        if (!hcb_type_answers(c, type)) return hcb_finish(c, HCB_NOTHING);
        if (piece.empty()) return hcb_finish(c, HCB_DONE);
        c->received.insert(c->received.end(), piece.begin(), piece.end());
        c->deadline = hcb_clock::now() + kSilence;
        return;
    }
    if (p.state != PropertyDelete) return;
    for (auto t = c->transfers.begin(); t != c->transfers.end(); ++t) {
        if (t->requestor != p.window || t->property != p.atom) continue;
        const size_t size = std::min(c->piece, t->bytes->size() - t->offset);
        XChangeProperty(c->display, t->requestor, t->property, t->type, 8, PropModeReplace,
                        t->bytes->data() + t->offset, int(size));
        // The empty piece, written once the bytes are all sent, ends the transfer.
        if (size == 0) {
            c->transfers.erase(t);
        } else {
            t->offset += size;
            t->deadline = hcb_clock::now() + kSilence;
        }
        if (c->saving) c->deadline = hcb_clock::now() + kSilence;
        return;
    }
}

void hcb_event(hcb_connection* c, XEvent& e) {
    if (e.type == c->fixes_event + XFixesSelectionNotify) {
        // A new owner, or new content: a silent owner before it is asked again.
        c->silent_owner = None;
        ++c->changes;
        return;
    }
    switch (e.type) {
    case SelectionRequest: return hcb_selection_request(c, e.xselectionrequest);
    case SelectionNotify: return hcb_selection_notify(c, e.xselection);
    case PropertyNotify: return hcb_property_notify(c, e.xproperty);
    case SelectionClear:
        // A clear from before the program took the clipboard again leaves it the owner.
        if (e.xselectionclear.selection == c->clipboard && XGetSelectionOwner(c->display, c->clipboard) != c->window) {
            c->owned = false;
            c->offered.clear();
        }
        return;
    default: return;
    }
}

// Gives up on a silent owner, requestor or clipboard manager; the milliseconds to the next
// deadline, -1 when nothing waits.
int hcb_deadlines(hcb_connection* c) {
    const auto now = hcb_clock::now();
    c->transfers.erase(std::remove_if(c->transfers.begin(), c->transfers.end(),
                                      [&](const hcb_transfer& t) { return t.deadline <= now; }),
                       c->transfers.end());
    if ((c->asked != None || c->saving) && c->deadline <= now) {
        if (c->asked == c->targets) c->silent_owner = c->asked_of;
        hcb_finish(c, c->saving ? HCB_DONE : HCB_NO_ANSWER);
    }
    hcb_clock::time_point next = hcb_clock::time_point::max();
    if (c->asked != None || c->saving) next = c->deadline;
    for (const hcb_transfer& t : c->transfers) next = std::min(next, t.deadline);
    if (next == hcb_clock::time_point::max()) return -1;
    return int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void hcb_run(hcb_connection* c) {
    while (!c->stop && !c->broken) {
        while (!c->stop && !c->broken && XPending(c->display)) {
            XEvent event;
            XNextEvent(c->display, &event);
            hcb_event(c, event);
        }
        if (c->stop || c->broken) break;
        pollfd fds[2] = {{ConnectionNumber(c->display), POLLIN, 0}, {c->wake[0], POLLIN, 0}};
        poll(fds, 2, hcb_deadlines(c));
        // A server gone shows before the next request is taken: nothing waits on a dead one.
        if (fds[0].revents & (POLLHUP | POLLERR)) XPending(c->display);
        // What the server told before the request came is known before it is answered (another
        // program's taking the clipboard, above all).
        while (!c->broken && XPending(c->display)) {
            XEvent event;
            XNextEvent(c->display, &event);
            hcb_event(c, event);
        }
        if (c->broken) break;
        if (fds[1].revents & POLLIN) hcb_request_take(c);
        hcb_deadlines(c);
    }
    if (!c->broken) return;
    // Nothing more is asked of a connection that is gone; a caller waiting has its answer.
    c->owned = false;
    std::lock_guard<std::mutex> lock(c->mutex);
    c->gone = true;
    c->answer = HCB_NOTHING;
    c->done = true;
    c->answered.notify_one();
}

// Hands a request to the thread and waits for its answer.
hcb_answer hcb_call(hcb_request request, const std::string& target, std::vector<hcb_format> formats, bool keep,
                    std::vector<uint8_t>* data, std::vector<std::string>* names) {
    hcb_connection* c = hcb_link;
    std::unique_lock<std::mutex> lock(c->mutex);
    if (c->gone) return HCB_NOTHING;
    c->request = request;
    c->target = target;
    c->formats = std::move(formats);
    c->keep = keep;
    c->done = false;
    lock.unlock();
    const char wake = 1;
    while (write(c->wake[1], &wake, 1) < 0 && errno == EINTR) {}
    lock.lock();
    c->answered.wait(lock, [c] { return c->done; });
    if (c->gone) return HCB_NOTHING;
    if (data) *data = std::move(c->data);
    if (names) *names = std::move(c->names);
    c->data.clear();
    c->names.clear();
    return c->answer;
}

} // namespace

bool hcb_clipboard_open_f(const char* display) {
    if (hcb_link) return true;
    Display* d = XOpenDisplay(display);
    if (!d) return false;
    auto* c = new hcb_connection;
    c->display = d;
    c->window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d, c->window, PropertyChangeMask);
    const char* names[] = {"CLIPBOARD", "TARGETS",           "TIMESTAMP",    "MULTIPLE",     "INCR",
                           "ATOM_PAIR", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "ZV_CLIPBOARD", "ZV_CLIPBOARD_TIME"};
    Atom atoms[10];
    XInternAtoms(d, const_cast<char**>(names), 10, False, atoms);
    c->clipboard = atoms[0];
    c->targets = atoms[1];
    c->timestamp = atoms[2];
    c->multiple = atoms[3];
    c->incr = atoms[4];
    c->atom_pair = atoms[5];
    c->manager = atoms[6];
    c->save_targets = atoms[7];
    c->property = atoms[8];
    c->stamp = atoms[9];
    int fixes_error = 0;
    if (XFixesQueryExtension(d, &c->fixes_event, &fixes_error))
        XFixesSelectSelectionInput(d, c->window, c->clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    else
        c->fixes_event = -1000; // no event has this type
    // The request's own header leaves the rest of the largest plain request for data.
    c->piece = size_t(XMaxRequestSize(d)) * 4 - 64;
    if (pipe2(c->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(d);
        delete c;
        return false;
    }
    static bool installed = false;
    if (!installed) {
        hcb_previous_handler = XSetErrorHandler(hcb_error_ignore);
        hcb_previous_io_handler = XSetIOErrorHandler(hcb_io_error_return);
        installed = true;
    }
    hcb_error_display = d;
    XSetIOErrorExitHandler(
        d, [](Display*, void* link) { static_cast<hcb_connection*>(link)->broken = true; }, c);
    XFlush(d);
    c->thread = std::thread(hcb_run, c);
    hcb_link = c;
    return true;
}

bool hcb_clipboard_connected_f() { return hcb_link && !hcb_link->broken; }

void hcb_clipboard_close(bool keep) {
    hcb_connection* c = hcb_link;
    if (!c) return;
    hcb_call(HCB_REQUEST_QUIT, "", {}, keep, nullptr, nullptr);
    c->thread.join();
    hcb_link = nullptr;
    // A broken connection is left as it is: closing it would report the loss again.
    if (!c->broken) {
        hcb_error_display = nullptr;
        XDestroyWindow(c->display, c->window);
        XCloseDisplay(c->display);
    }
    close(c->wake[0]);
    close(c->wake[1]);
    delete c;
}

bool hcb_clipboard_own_f(std::vector<hcb_format> formats) {
    return hcb_link && hcb_call(HCB_REQUEST_OWN, "", std::move(formats), false, nullptr, nullptr) == HCB_DONE;
}

bool hcb_clipboard_owned_f() {
    return hcb_link && hcb_call(HCB_REQUEST_OWNED, "", {}, false, nullptr, nullptr) == HCB_DONE;
}

uint32_t hcb_clipboard_changes_f() { return hcb_link ? hcb_link->changes.load() : 0; }

hcb_answer hcb_clipboard_targets_get_f(std::vector<std::string>* out) {
    out->clear();
    if (!hcb_link) return HCB_NOTHING;
    return hcb_call(HCB_REQUEST_TARGETS, "", {}, false, nullptr, out);
}

hcb_answer hcb_clipboard_read_f(const std::string& target, std::vector<uint8_t>* out) {
    out->clear();
    if (!hcb_link) return HCB_NOTHING;
    return hcb_call(HCB_REQUEST_READ, target, {}, false, out, nullptr);
}
