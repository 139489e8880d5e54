#include "platform/apple_events.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/environment_state.h"
#include "documents/document.h"
#include "event_loop_fixture.h"
#include "file/file_manager.h"
#include "host/files/files.h"
#include "platform/drag.h"
#include "support/environment_kept.h"

namespace {

namespace fs = std::filesystem;

class AppleEvents : public EventLoopTest {
protected:
    void SetUp() override {
        EventLoopTest::SetUp();
        dc_initialize();
        opened().clear();
        refuse().clear();
        default_opens() = 0;
        default_files_opened = 0;
        aeh_file_open_function_set([](const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
            const std::string name = file->name;
            opened().push_back(name + ":" + std::to_string(permission));
            if (refuse().count(name) && refuse()[name])
                em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
            else if (refuse().count(name) && permission == 0)
                em_error_report(HF_PERMISSION_ERR, EM_MANAGER_PLATFORM);
            return em_error_occurred_f();
        });
        aeh_default_files_open_function_set([] { ++default_opens(); });
        // The host's requests reach the program through the routes start-up installs.
        en_mac_apple_events = true;
        ASSERT_FALSE(aeh_apple_event_initailize_e());
        dir_ = fs::temp_directory_path() / ("zv_apple_events_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) dc_document_dispose_f(id, true);
        aeh_file_open_function_set(nullptr);
        aeh_default_files_open_function_set(nullptr);
        drg_window_drag_operations.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        EventLoopTest::TearDown();
    }

    // Files given to the opener as "name:permission", in order.
    static std::vector<std::string>& opened() {
        static std::vector<std::string> o;
        return o;
    }
    // Files the opener refuses: read-write only, as a file the user may not write (false), or
    // for what they hold, in any mode (true).
    static std::map<std::string, bool>& refuse() {
        static std::map<std::string, bool> r;
        return r;
    }
    static int& default_opens() {
        static int n = 0;
        return n;
    }
    std::string file_make(const char* name) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << "x";
        return p.string();
    }
    static he_request open_request(std::vector<std::string> paths) {
        return {HE_REQUEST_OPEN_DOCUMENTS, std::move(paths), "", {}};
    }

    fs::path dir_;
};

TEST_F(AppleEvents, CommandLineFilesOpenInOrderThenTheDefaultFilesOnce) {
    he_open_documents_post({file_make("a.zva"), file_make("b.zva")});
    turns(2);
    EXPECT_EQ(opened(), (std::vector<std::string>{"a.zva:0", "b.zva:0"}));
    EXPECT_EQ(default_opens(), 1);
    he_open_documents_post({file_make("c.zva")});
    turns(2);
    EXPECT_EQ(opened().size(), 3u);
    EXPECT_EQ(default_opens(), 1);
    EXPECT_EQ(displays(), 0);
}

// A picture named on the command line opens its window; the default files then open the new
// untitled dance in front of it; the picture's window comes forward again.
TEST_F(AppleEvents, TheWindowOfANamedFileStaysInFrontOfTheDefaultFiles) {
    static decltype(this) self = nullptr;
    self = this;
    aeh_file_open_function_set([](const FM_FILE_IDENTIFIER_TYPE*, int16_t) {
        self->window_make(1, 60, 40);
        return false;
    });
    aeh_default_files_open_function_set([] { self->window_make(2, 80, 60); });
    he_open_documents_post({file_make("pose.png")});
    turns(2);
    EXPECT_TRUE(called("select 1"));
    EXPECT_FALSE(called("select 2"));
}

// The reference constants of the routes that took a request, in order.
std::vector<int32_t> routed;
int16_t route_then_handle(int32_t event_class, int32_t event_id, const he_request& request, int32_t reference) {
    routed.push_back(reference);
    return AppleEventHandler(event_class, event_id, request, reference);
}

TEST_F(AppleEvents, RequestsGoToTheRouteThatNamesThemMostExactly) {
    routed.clear();
    // A system route never takes what an application route takes; the quit route names its
    // event exactly and wins over start-up's route of every event. Both hand on to the program's
    // handler, so they serve every later test as start-up's route does.
    ASSERT_FALSE(aeh_event_handler_install_e(AEH_ANY, AEH_ANY, route_then_handle, 9, true));
    ASSERT_FALSE(aeh_event_handler_install_e(fourcc("aevt"), fourcc("quit"), route_then_handle, 7, false));
    he_open_documents_post({file_make("a.zva")});
    turns(2);
    EXPECT_EQ(opened(), (std::vector<std::string>{"a.zva:0"}));
    EXPECT_TRUE(routed.empty()) << "opening went through start-up's route";
    std::raise(SIGTERM);
    turns(2);
    EXPECT_EQ(routed, (std::vector<int32_t>{7}));

    EXPECT_TRUE(aeh_event_handler_install_e(AEH_ANY, AEH_ANY, nullptr, 0, false));
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, AEH_PARAM_ERR);
    EXPECT_EQ(manager, EM_MANAGER_PLATFORM);
    em_error_reset();
}

TEST_F(AppleEvents, OpenFailuresStopTheListAndAreShownAfterTheEvent) {
    const std::string a = file_make("a.zva"), b = file_make("b.zva"), c = file_make("c.zva");
    const std::string gone = (dir_ / "gone.zva").string();
    struct open_case {
        const char* name;
        std::vector<std::string> paths;
        std::map<std::string, bool> refused;
        std::vector<std::string> expected;
        int16_t result;
        int shown;
    };
    const open_case cases[] = {
        {"read-only retry", {a, b}, {{"a.zva", false}}, {"a.zva:0", "a.zva:1", "b.zva:0"}, AEH_NO_ERR, 0},
        // Refused for what it holds: tried once, read-only could not mend it.
        {"second refused", {a, b, c}, {{"b.zva", true}}, {"a.zva:0", "b.zva:0"}, AEH_NO_ERR, 1},
        // A missing file goes to the opener by its path, which reports it; the list stops there.
        {"second missing", {a, gone, c}, {{gone, true}}, {"a.zva:0", gone + ":0"}, AEH_FILE_NOT_FOUND, 1},
    };
    for (const open_case& k : cases) {
        SCOPED_TRACE(k.name);
        opened().clear();
        refuse() = k.refused;
        displays() = 0;
        EXPECT_EQ(aeh_DoAppleEvent(fourcc("aevt"), fourcc("odoc"), open_request(k.paths)), k.result);
        EXPECT_EQ(opened(), k.expected);
        if (em_error_occurred_f()) em_error_display();
        em_error_reset();
        EXPECT_EQ(displays(), k.shown);
    }
}

// Files named to print open in order and each prints as its kind does: a dance prints and
// closes, a stance palette prints the palettes, another kind only opens. A file that is missing
// or fails to open is shown as it fails, and the rest still print; no default files open.
TEST_F(AppleEvents, PrintEventsPrintEachFileAndGoOnPastOneThatFails) {
    // The print commands, logged among the opened files as "command N".
    const cm_command_function_type print_command = [](int16_t command, intptr_t, int32_t, char phase) -> uint8_t {
        if (phase == CM_PHASE_RUN) opened().push_back("command " + std::to_string(command));
        return phase == CM_PHASE_RUN || phase == CM_PHASE_ENABLE ? 1 : CM_PHASE_NOT_HANDLED;
    };
    CM_COMMAND_ENTRY_TYPE entries[] = {{AEH_COMMAND_CLOSE, print_command, 1, 0},
                                       {AEH_COMMAND_PRINT, print_command, 1, 0},
                                       {AEH_COMMAND_PRINT_STANCES, print_command, 1, 0},
                                       {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table{0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, entries};
    ct_command_table_directory_install(0, &table);
    const std::string gone = (dir_ / "gone.zva").string();
    refuse() = {{"r.zva", true}, {gone, true}}; // the opener reports the missing file by its path
    he_print_documents_post(
        {file_make("a.zva"), gone, file_make("r.zva"), file_make("p.zvp"), file_make("n.txt"), file_make("b.zva")});
    turns(2);
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"a.zva:0", "command 9", "command 3", gone + ":0", "r.zva:0", "p.zvp:0",
                                        "command 78", "n.txt:0", "b.zva:0", "command 9", "command 3"}));
    EXPECT_EQ(displays(), 2) << "the missing file and the one that failed, each as it failed";
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(default_opens(), 0);
    ct_command_table_directory_install(0, nullptr);
}

TEST_F(AppleEvents, APathTooLongToNameAFileSaysSoShortly) {
    // A 4,096-byte path: the reason is its length, and the message keeps to a few lines.
    const std::string leaf = std::string(4000, 'a') + ".zva";
    const std::string path = (dir_ / leaf).string();
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("aevt"), fourcc("odoc"), open_request({path, file_make("b.zva")})),
              AEH_FILE_NOT_FOUND);
    EXPECT_TRUE(opened().empty()) << "nothing is opened by a name the system refuses";
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, HF_NAME_TOO_LONG_ERR);
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    const std::string text = message;
    EXPECT_NE(text.find("aaaa"), std::string::npos) << text;
    EXPECT_NE(text.find("a.zva"), std::string::npos) << "the name's end shows: " << text;
    EXPECT_NE(text.find("too long"), std::string::npos) << text;
    EXPECT_LE(text.size(), 100u) << text;
    em_error_reset();
}

TEST_F(AppleEvents, WithoutTheFileCommandsAFileCannotBeOpened) {
    aeh_file_open_function_set(nullptr);
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("aevt"), fourcc("odoc"), open_request({file_make("a.zva")})), AEH_NO_ERR);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, DC_ERROR_NOT_A_DOCUMENT);
    EXPECT_EQ(manager, EM_MANAGER_DOCUMENT);
}

TEST_F(AppleEvents, OtherEventsAnswerAsTheSenderExpects) {
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("aevt"), fourcc("oapp"), {}), AEH_NO_ERR);
    EXPECT_EQ(default_opens(), 1);
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("aevt"), fourcc("pref"), {}), AEH_EVENT_NOT_HANDLED);
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("core"), fourcc("save"), {}), AEH_NO_ERR);
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("aevt"), fourcc("save"), {}), AEH_EVENT_NOT_HANDLED);
    EXPECT_EQ(aeh_DoAppleEvent(fourcc("misc"), fourcc("abcd"), {}), AEH_EVENT_NOT_HANDLED);
    EXPECT_EQ(aeh_apple_event, nullptr);
    EXPECT_TRUE(aeh_apple_event_interation_allowed_f());
}

// Drag operations of window 1: it takes files ending ".acc" and text.
struct received {
    static std::vector<std::string>& items() {
        static std::vector<std::string> r;
        return r;
    }
};

void drag_operations_install() {
    DRG_WINDOW_DRAG_OPERATIONS o{};
    o.window_live_f = [](int32_t w) { return w == 1; };
    o.drag_data_acceptable_f = [](int32_t, DragRef, gm_2d_point_type, int32_t flavour) {
        return flavour == DRG_FLAVOUR_TEXT;
    };
    o.drag_data_receive_kind_e = [](int32_t, DragRef, gm_2d_point_type, int32_t, const char* data, int32_t size) {
        received::items().push_back("text " + std::string(data, size_t(size)));
        return false;
    };
    o.drag_file_acceptable_f = [](int32_t, DragRef, gm_2d_point_type, const char* path) {
        return fme_file_extension_equal_f(path, "acc");
    };
    o.drag_file_receive_e = [](int32_t, DragRef, gm_2d_point_type, const char* path) {
        received::items().push_back("file " + fs::path(path).filename().string());
        return false;
    };
    drg_window_drag_operations.install(o);
}

TEST_F(AppleEvents, ADropGoesToTheWindowFirstAndOnlyTheFilesItRefusesOpen) {
    window_make(1, 100, 100);
    drag_operations_install();
    received::items().clear();
    const std::string taken = file_make("x.acc"), refused = file_make("y.zva"), text = "hello";
    for (bool on_window : {true, false}) {
        SCOPED_TRACE(on_window);
        received::items().clear();
        opened().clear();
        mouse(SDL_MOUSEMOTION, on_window ? 150 : 500, 150);
        const std::pair<uint32_t, const std::string*> pieces[] = {{SDL_DROPBEGIN, nullptr},
                                                                  {SDL_DROPFILE, &taken},
                                                                  {SDL_DROPFILE, &refused},
                                                                  {SDL_DROPTEXT, &text},
                                                                  {SDL_DROPCOMPLETE, nullptr}};
        for (const auto& [type, data] : pieces) {
            SDL_Event e{};
            e.type = type;
            e.drop.file = data ? const_cast<char*>(data->c_str()) : nullptr;
            push(e);
        }
        turns(4);
        if (on_window) {
            EXPECT_EQ(received::items(), (std::vector<std::string>{"file x.acc", "text hello"}));
            EXPECT_EQ(opened(), (std::vector<std::string>{"y.zva:0"}));
        } else {
            EXPECT_TRUE(received::items().empty());
            EXPECT_EQ(opened(), (std::vector<std::string>{"x.acc:0", "y.zva:0"}));
        }
    }
}

// The Quit command as the file commands give it: it ends the program unless the user cancels
// a save-changes question.
int& ended() {
    static int n = 0;
    return n;
}
uint8_t quit_command(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_RUN && dc_cleanup_f(true)) ++ended();
    return phase == CM_PHASE_RUN || phase == CM_PHASE_ENABLE ? 1 : CM_PHASE_NOT_HANDLED;
}

// Closing the window asks about the changes once, and Cancel keeps the program running. SIGTERM
// is the system ending the program (a logout, a shutdown): nobody is asked, the changes go into
// a recovery copy (the preferences' folder keeps an untitled document's), and the program ends.
TEST_F(AppleEvents, ClosingTheWindowAsksToQuitButSigtermEndsTheProgramUnasked) {
    const environment_kept config_home{"XDG_CONFIG_HOME"};
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    PS_PLATFORM_SERVICES ending{};
    ending.system_ending = he_terminated_f; // as the platform's dialogs install it
    ps_platform_services.install(ending);
    CM_COMMAND_ENTRY_TYPE entries[] = {{AEH_COMMAND_QUIT, quit_command, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table{0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, entries};
    ct_command_table_directory_install(0, &table);
    ended() = 0;
    int32_t document = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document));
    dc_document_data_hndl_set(document, dt_data_directory_create_f(fourcc("TDOC")));
    em_error_reset();
    dc_document_changed_set(document);

    save_answer() = 2; // cancel
    // Closing the window also ends SDL's last window: both arrive together and ask once.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    hs_headless_event_push(close, hs_ticks_f());
    hs_headless_event_push(quit, hs_ticks_f());
    turns(3);
    EXPECT_EQ(save_questions(), 1);
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(dc_document_kind_get_f(document), DC_KIND_GENERIC);

    std::raise(SIGTERM);
    turns(2);
    EXPECT_EQ(save_questions(), 1) << "nobody asked";
    EXPECT_EQ(ended(), 1);
    const fs::path recovered = dir_ / "config" / "Zelvatrope" / "Recovered Documents";
    EXPECT_EQ(std::distance(fs::directory_iterator(recovered), fs::directory_iterator()), 1);
    ct_command_table_directory_install(0, nullptr);
}

} // namespace
