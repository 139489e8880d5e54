// The program's clipboard outlives it through a clipboard manager: one is played here on a raw X
// connection, as desktops run one (SAVE_TARGETS on CLIPBOARD_MANAGER).
// Kept out of the unity build: the X headers' macros would reach the other files.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/clipboard/clipboard.h"
#include "support/xvfb.h"

namespace {

// A clipboard manager: takes CLIPBOARD_MANAGER and, asked to save, reads every target the owner
// lists from the clipboard (large ones in pieces), then answers.
class test_clipboard_manager {
public:
    // XSync returns once the server has handled the claim on CLIPBOARD_MANAGER, so the manager can
    // be found as soon as the constructor ends. The thread starts last because serve() uses the
    // connection and every atom set here.
    explicit test_clipboard_manager(const std::string& display) {
        d_ = XOpenDisplay(display.c_str());
        w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d_, w_, PropertyChangeMask);
        manager_ = XInternAtom(d_, "CLIPBOARD_MANAGER", False);
        save_ = XInternAtom(d_, "SAVE_TARGETS", False);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        incr_ = XInternAtom(d_, "INCR", False);
        property_ = XInternAtom(d_, "TEST_SAVED", False);
        XSetSelectionOwner(d_, manager_, w_, CurrentTime);
        XSync(d_, False);
        thread_ = std::thread([this] { serve(); });
    }
    // The join returns only after serve() has answered a SAVE_TARGETS request, and the display
    // must stay open until then.
    ~test_clipboard_manager() {
        thread_.join();
        XCloseDisplay(d_);
    }
    // The targets saved, once the manager has answered.
    std::map<std::string, std::vector<uint8_t>> saved() {
        thread_.join();
        // An empty thread takes the finished one's place, so that the destructor, or a second
        // call, still has something to join.
        thread_ = std::thread([] {});
        return saved_;
    }

private:
    std::vector<uint8_t> property_take(Window window, Atom property, Atom* type) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        // Passing True deletes the property once it is read to its end. In a transfer by pieces
        // that deletion is what asks the owner for the next piece.
        XGetWindowProperty(d_, window, property, 0, 0x1FFFFFFF, True, AnyPropertyType, type, &format, &count, &after,
                           &bytes);
        // Xlib hands out format 32 items as C longs, whatever their size: three atoms take 24
        // bytes where a long has 8. A missing property has format 0 and count 0, which gives an
        // empty vector.
        std::vector<uint8_t> out(bytes, bytes + count * (format == 32 ? sizeof(long) : size_t(format / 8)));
        if (bytes) XFree(bytes);
        return out;
    }
    std::vector<uint8_t> read(Atom target) {
        XConvertSelection(d_, clipboard_, target, property_, w_, CurrentTime);
        XEvent e;
        // The owner writes the property before it sends SelectionNotify, so the notice of that
        // first write is dropped here and is not taken for a piece below.
        do XNextEvent(d_, &e);
        while (e.type != SelectionNotify);
        if (e.xselection.property == None) return {};
        Atom type = None;
        std::vector<uint8_t> data = property_take(w_, property_, &type);
        // Under the type INCR the property holds no data, only the announcement of pieces; taking
        // it has already asked for the first.
        if (type != incr_) return data;
        data.clear();
        for (;;) {
            XNextEvent(d_, &e);
            // Our own deletions raise PropertyNotify too, with another state, and must not be read
            // as pieces.
            if (e.type != PropertyNotify || e.xproperty.atom != property_ || e.xproperty.state != PropertyNewValue)
                continue;
            const std::vector<uint8_t> piece = property_take(w_, property_, &type);
            // A piece of no bytes marks the end of the transfer.
            if (piece.empty()) return data;
            data.insert(data.end(), piece.begin(), piece.end());
        }
    }
    void serve() {
        XEvent e;
        do XNextEvent(d_, &e);
        while (e.type != SelectionRequest || e.xselectionrequest.target != save_);
        const XSelectionRequestEvent request = e.xselectionrequest;
        Atom type = None;
        const std::vector<uint8_t> list = property_take(request.requestor, request.property, &type);
        const auto* atoms = reinterpret_cast<const long*>(list.data());
        for (size_t i = 0; i < list.size() / sizeof(long); ++i) {
            char* name = XGetAtomName(d_, Atom(atoms[i]));
            const std::string target = name;
            XFree(name);
            // These three answer questions about the selection and hold no content to keep.
            if (target != "TARGETS" && target != "TIMESTAMP" && target != "MULTIPLE")
                saved_[target] = read(Atom(atoms[i]));
        }
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.property = request.property;
        reply.time = request.time;
        // The answer goes out after the last read, because the owner may drop its data once it has
        // it.
        XSendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XSync(d_, False);
    }

    Display* d_;
    Window w_;
    Atom manager_, save_, clipboard_, incr_, property_;
    // Written by the thread alone and read after the join, so it needs no lock.
    std::map<std::string, std::vector<uint8_t>> saved_;
    std::thread thread_;
};

TEST(ClipboardManager, AtTheEndTheManagerTakesEveryTargetWhole) {
    if (!zv_test_desktop_f()) GTEST_SKIP() << "Xvfb or xclip is not installed";
    const std::string& display = zv_test_desktop_f()->name();
    std::vector<uint8_t> motion(700000);
    // The second term shifts the sequence by one every 251 bytes: byte 256 is 1 where byte 0 is 0,
    // so a lost block of 256 bytes shows.
    for (size_t i = 0; i < motion.size(); ++i) motion[i] = uint8_t(i * 7 + i / 251);
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G'};
    ASSERT_TRUE(hcb_clipboard_open_f(display.c_str()));
    ASSERT_TRUE(hcb_clipboard_own_f({{"image/png", png}, {"application/x-zelvatrope-dance", motion}}));
    // The manager must hold its selection before the close below, which hands the data over.
    test_clipboard_manager manager(display);
    hcb_clipboard_close(true);
    const auto saved = manager.saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.at("image/png"), png);
    EXPECT_TRUE(saved.at("application/x-zelvatrope-dance") == motion) << "the pieces did not add up";
}

} // namespace
