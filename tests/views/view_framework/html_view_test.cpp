/*
 * Checks a view that shows HTML pages from disk, by looking at the drawn pixels and at what the
 * renderer reports. Each test writes its pages and pictures into a folder of its own, names them
 * by a file identifier, opens them in a view under a parent that records messages, and then reads
 * the title, the open file, the failure text or the number of pixels of one colour. Faults are set
 * up before the call that should meet them, and the error state is reset before the next step.
 */
#include "view_framework/html_view.h"

#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "host/files/files.h"
#include "host/html/html.h"
#include "host/image/image.h"
#include "support/temporary_folder.h"
#include "views_fixture.h"

namespace {

// The pages below spell the blue out again as #2244cc, so the two must change together or the
// pixel counts find nothing.
constexpr uint32_t kHtmlRed = 0xCC2222, kHtmlBlue = 0x2244CC;

// Notes each message a child sends up, in order, and answers 0 to it.
class html_parent : public vic_view_item_class {
public:
    int32_t childs_message_f(ve_view_class*, int32_t message, intptr_t value) override {
        heard.push_back({message, value});
        return 0;
    }
    std::vector<std::pair<int32_t, intptr_t>> heard;
};

// A TCP port on the loopback interface that notes whether anything connected.
class html_loopback_listener {
public:
    // The zeroed address asks for port 0, so the system picks a free port; getsockname then reads
    // back which one, and must come after bind. The socket is made non-blocking so that
    // connected() returns at once when nobody has called.
    html_loopback_listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback listener";
        port_ = ntohs(address.sin_port);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~html_loopback_listener() { close(fd_); }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    // The system completes connections into the listen queue by itself, so asking after the page
    // was drawn still finds an earlier attempt. Each call takes one connection off the queue:
    // after a single attempt a second call answers false.
    bool connected() const {
        const int client = accept(fd_, nullptr, nullptr);
        if (client >= 0) close(client);
        return client >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

class HtmlView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The process id keeps parallel runs apart and the serial keeps the tests of one process
        // apart.
        static int serial = 0;
        root_ = test_temporary_path("zv-html-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(root_ + "/pages");
        parent_ = new html_parent;
        ASSERT_FALSE(parent_->init_view_item_e(win_, 1, 2, 0, 0, 0, 0, 0, nullptr));
    }
    void TearDown() override {
        // The fixture below is taken down first, while the pages it may still have open are on
        // disk.
        WindowTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a view opens it. Its folder must exist already.
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(std::filesystem::path(root_) / relative, std::ios::binary) << text;
    }
    void picture_write(const std::string& relative, uint32_t rgb) const {
        HI_IMAGE image;
        image.width = 40;
        image.height = 30;
        // Four bytes a pixel, alpha first and opaque: 0xCC2222 becomes FF CC 22 22.
        for (int i = 0; i < 40 * 30; ++i)
            image.argb.insert(image.argb.end(), {0xFF, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        ASSERT_EQ(hi_image_write(root_ + "/" + relative, image, HI_FORMAT_PNG), 0);
    }
    // The identifier of a path below the folder, which need not exist.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& relative) const {
        // Only the parent folder is looked up, which is why the last part may be missing. For
        // "pages" that part is the folder itself, so the identifier names a folder where a file is
        // expected.
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        int16_t volume = 0;
        int32_t folder = 0;
        EXPECT_EQ(hf_path_to_folder(path.parent_path().string(), volume, folder), 0);
        id.volume_ref_num = volume;
        id.directory_id = folder;
        path.filename().string().copy(id.name, sizeof id.name - 1);
        return id;
    }
    htv_html_view_class* view_make(const char* page = nullptr) {
        const FM_FILE_IDENTIFIER_TYPE f = page ? file(page) : FM_FILE_IDENTIFIER_TYPE{};
        return htv_html_view_class::html_view_create_f(parent_, 2, 0, 0, 0, 0, page ? &f : nullptr, false);
    }
    // The window drawn, then how many of the view's pixels have the colour.
    int count_of(uint32_t rgb) {
        vw_view_window_touch(w_, nullptr);
        zv_updates_run(20);
        const std::vector<uint32_t> shot = screenshot_save("html_view_probe.png");
        gm_2d_rect_type content{};
        // The shot holds the whole screen, kWidth pixels a row, so the window's content is found
        // by its screen rectangle. The top byte is masked off and the match is exact, so blended
        // edges of letters do not count.
        vw_view_window_screen_rect_get(w_, &content);
        int n = 0;
        for (int v = content.top; v < content.bottom; ++v)
            for (int h = content.left; h < content.right; ++h)
                n += (shot[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu) == rgb;
        return n;
    }

    std::string root_;
    html_parent* parent_ = nullptr;
};

TEST_F(HtmlView, AHeadingATableAndALocalPictureAreShown) {
    picture_write("pages/red.png", kHtmlRed);
    write("pages/page.html",
          "<html><head><title>A page</title></head><body>"
          "<h1 style=\"color:#2244cc\">Heading</h1>"
          "<table border=\"1\" style=\"border:3px solid #2244cc\"><tr><td>one</td><td>two</td></tr></table>"
          "<p><img src=\"red.png\" width=\"40\" height=\"30\"></p></body></html>");
    htv_html_view_class* view = view_make("pages/page.html");
    ASSERT_TRUE(view);
    EXPECT_STREQ(view->failure_text_get_f(), "");
    EXPECT_EQ(hh_renderer_title_get(view->renderer_get_f()), "A page");
    // The img size equals the picture's own 40 x 30, so no scaling blends its colours and all 1200
    // pixels match.
    EXPECT_EQ(count_of(kHtmlRed), 40 * 30) << "the picture, whole";
    EXPECT_GT(count_of(kHtmlBlue), 200) << "the heading's letters and the table's border";
}

TEST_F(HtmlView, ScriptsRunNotAndNothingComesFromTheNetworkOrFromOutsideThePagesFolder) {
    html_loopback_listener listener;
    picture_write("outside.png", kHtmlBlue);
    write("pages/page.html",
          "<html><head><title>Quiet</title>"
          "<link rel=\"stylesheet\" href=\"" +
              listener.url("style.css") +
              "\">"
              "<script src=\"" +
              listener.url("code.js") +
              "\"></script>"
              "<script>document.title = 'ran';</script></head><body>"
              "<img src=\"" +
              listener.url("far.png") +
              "\" width=\"40\" height=\"30\">"
              "<img src=\"../outside.png\" width=\"40\" height=\"30\">"
              "<img src=\"file://" +
              root_ + "/outside.png\" width=\"40\" height=\"30\"></body></html>");
    htv_html_view_class* view = view_make("pages/page.html");
    ASSERT_TRUE(view);
    // Drawing comes first, so that any load the page starts has had its chance before the title
    // and the listener are asked. Both outside pictures are blue and nothing else on the page is,
    // so one blue pixel would betray either path.
    EXPECT_EQ(count_of(kHtmlBlue), 0) << "a picture outside the page's folder";
    EXPECT_EQ(hh_renderer_title_get(view->renderer_get_f()), "Quiet");
    EXPECT_FALSE(listener.connected());
}

TEST_F(HtmlView, OpeningShowsThePageAndTellsTheParentItsSize) {
    write("pages/page.html", "<p>Hello</p>");
    htv_html_view_class* view = view_make();
    ASSERT_TRUE(view);
    // Drops whatever creating the view sent, so that the list holds the messages of open_f alone.
    parent_->heard.clear();
    const FM_FILE_IDENTIFIER_TYPE page = file("pages/page.html");
    EXPECT_TRUE(view->open_f(&page));
    EXPECT_EQ(parent_->heard, (std::vector<std::pair<int32_t, intptr_t>>{{HTV_MESSAGE_SIZE, 0}}));
    EXPECT_EQ(hh_renderer_file_get(view->renderer_get_f()), root_ + "/pages/page.html");
}

TEST_F(HtmlView, AFileThatCannotBeShownLeavesAFailureTextAndNoError) {
    htv_html_view_class* view = view_make();
    ASSERT_TRUE(view);
    for (const char* missing : {"pages/missing.html", "pages"}) {
        SCOPED_TRACE(missing);
        const FM_FILE_IDENTIFIER_TYPE f = file(missing);
        EXPECT_FALSE(view->open_f(&f));
        const std::string text = view->failure_text_get_f();
        const std::string name = std::filesystem::path(missing).filename().string();
        EXPECT_EQ(text.rfind(name + " cannot be shown: ", 0), 0u) << text;
        // " cannot be shown: " is 18 characters, so for missing.html the text must be longer than
        // 12 + 18 = 30.
        EXPECT_GT(text.size(), name.size() + 18) << "the reason follows";
        EXPECT_FALSE(em_error_occurred_f());
    }
}

TEST_F(HtmlView, WithoutARendererThereIsNoViewAndOpeningKeepsTheFailureText) {
    hh_fault_inject(HH_MEMORY_ERR);
    EXPECT_EQ(view_make(), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();

    write("pages/page.html", "<p>Hello</p>");
    // Built by hand because the create function gives back a null pointer on failure, which leaves
    // no view to ask for its failure text. The fault is armed anew for this attempt.
    auto* view = new htv_html_view_class;
    hh_fault_inject(HH_MEMORY_ERR);
    EXPECT_TRUE(view->html_view_init_e(parent_, 3, 0, 0, 0, 0, nullptr, false));
    const std::string failure = view->failure_text_get_f();
    EXPECT_FALSE(failure.empty());
    em_error_reset();
    const FM_FILE_IDENTIFIER_TYPE page = file("pages/page.html");
    EXPECT_FALSE(view->open_f(&page));
    EXPECT_EQ(std::string(view->failure_text_get_f()), failure);
    view->dispose();
}

// The layout module opens at the first page: where it is missing, or another library stands in
// its place, the page cannot be shown and the view says why; nothing crashes, and the module
// found again shows the page in the same view.
TEST_F(HtmlView, WithoutTheLayoutModuleAPageSaysItIsMissing) {
    write("pages/page.html", "<p>Hello</p>");
    write("pages/fake.so", "not a library");
    htv_html_view_class* view = view_make();
    ASSERT_TRUE(view);
    const FM_FILE_IDENTIFIER_TYPE page = file("pages/page.html");
    // One path does not exist and the other is a text file that cannot load as a library; both
    // must give the same message.
    for (const std::string& module : {root_ + "/missing/zelvatrope_html.so", root_ + "/pages/fake.so"}) {
        SCOPED_TRACE(module);
        hh_module_path_set(module.c_str());
        EXPECT_FALSE(view->open_f(&page));
        const std::string text = view->failure_text_get_f();
        EXPECT_NE(text.find("page.html cannot be shown: "), std::string::npos) << text;
        EXPECT_NE(text.find("zelvatrope_html.so is missing"), std::string::npos) << text;
        EXPECT_FALSE(em_error_occurred_f());

        // A bare renderer shows the error code that the view turns into text, and that a failed
        // open leaves no file recorded.
        hh_renderer* renderer = nullptr;
        ASSERT_EQ(hh_renderer_create(&renderer), 0);
        EXPECT_EQ(hh_renderer_file_open(renderer, root_ + "/pages/page.html"), HH_NO_MODULE_ERR);
        EXPECT_EQ(hh_renderer_file_get(renderer), "");
        hh_renderer_dispose(renderer);
    }
    // Null goes back to the usual module. The path is shared by all renderers, so it must be
    // restored before the view tries again.
    hh_module_path_set(nullptr);
    EXPECT_TRUE(view->open_f(&page));
    EXPECT_EQ(hh_renderer_file_get(view->renderer_get_f()), root_ + "/pages/page.html");
    EXPECT_GT(hh_renderer_page_height_get_f(view->renderer_get_f()), 0);
}

TEST_F(HtmlView, ALinkOpensItsPageOnlyWhenTheViewIsEnabled) {
    write("pages/one.html",
          "<body style=\"margin:0\"><a href=\"two.html\" style=\"display:block;height:60px\">Two</a></body>");
    write("pages/two.html", "<p>Two</p>");
    htv_html_view_class* view = view_make("pages/one.html");
    ASSERT_TRUE(view);
    gm_2d_rect_type bounds{};
    view->bounds_get(&bounds);
    // With no margin and a block 60 pixels high, the link covers the top of the view, so a point
    // 20 pixels in from its corner is on it.
    const gm_2d_point_type on_link{int16_t(bounds.top + 20), int16_t(bounds.left + 20)};
    view->enable_set(false);
    EXPECT_FALSE(view->click_f(&on_link, 0, 0));
    EXPECT_EQ(hh_renderer_file_get(view->renderer_get_f()), root_ + "/pages/one.html");
    view->enable_set(true);
    EXPECT_TRUE(view->click_f(&on_link, 0, 0));
    EXPECT_EQ(hh_renderer_file_get(view->renderer_get_f()), root_ + "/pages/two.html");
}

} // namespace
