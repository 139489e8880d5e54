// Runs arbitrary bytes as a script file in the program started as it starts (headless): a new
// dance is made, the script runs against it as Open Script runs it, the windows show the result
// and every document but the preferences is closed. Its lines set keys, add figures, open files
// and run menu commands by name; the dialogs and alerts they bring up are answered with Escape,
// and Quit is a quit the user cancelled. Nothing may crash, hang or leak.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/environment.h"
#include "app/file_commands.h"
#include "app/platform_start.h"
#include "app/script_reader.h"
#include "app/startup.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "documents/document.h"
#include "file/file_manager.h"
#include "fuzz_support.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/event_loop.h"

namespace {

// Dialogs a script brings up are answered with Escape, one a wait of the modal loop apart: each
// key becomes due only once the virtual clock passed the one before, so a key is never taken
// before a dialog waits for it.
constexpr int kAnswers = 16;
constexpr uint32_t kAnswerTicks = 30;

std::string folder;
FM_FILE_IDENTIFIER_TYPE script;

void answers_queue() {
    SDL_Event e{};
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    for (int i = 0; i < kAnswers; ++i) {
        const uint32_t at = hs_ticks_f() + 1 + kAnswerTicks * uint32_t(i);
        e.type = SDL_KEYDOWN;
        hs_headless_event_push(e, at);
        e.type = SDL_KEYUP;
        hs_headless_event_push(e, at);
    }
}

// The answers nothing asked for are dropped, so that every input starts alike.
void answers_drop() {
    hs_headless_ticks_advance(kAnswerTicks * kAnswers);
    SDL_Event e;
    while (hs_backend_event_next_f(&e, 0)) {}
    he_events_flush(0xFFFF, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_folder_make("zv-fuzz-script");
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("ZV_RESOURCES", ZV_RESOURCE_DIR, 0);
    setenv("ZV_HEADLESS", "1", 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    aps_platform_start({});
    en_enviroment_initialize();
    fuzz_check(!in_initialize(), "the program starts");
    em_error_reset();
    // Quit would end the process: here it is a quit the user cancelled, and the script goes on.
    for (CM_COMMAND_ENTRY_TYPE* entry = fc_file_command_always_active_command_table.entries; entry->command != -1;
         ++entry)
        if (entry->command == FC_COMMAND_QUIT)
            entry->handler = [](int16_t, intptr_t, int32_t, char phase) -> uint8_t {
                return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
            };
    en_active_set(true);
    fuzz_file_write(folder + "/Input.scp", nullptr, 0);
    fuzz_check(fm_file_identifier_path_set_f(&script, (folder + "/Input.scp").c_str()), "the script's file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    fuzz_check(cm_command_execute(FC_COMMAND_NEW) == 1, "a new dance");
    fuzz_file_write(folder + "/Input.scp", data, size);
    em_error_reset();
    answers_queue();
    scp_script_file_do(&script);
    // The program's loop goes on: the windows show what the script made of the dance.
    ev_windows_update();
    ev_event_handle_no_wait_e();
    answers_drop();
    em_error_reset();
    // Every document closed but the preferences, which stay open for the whole run.
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        while (dc_document_hndl_get_f(id) && dc_document_kind_get_f(id) != DC_KIND_PREFERENCES)
            dc_document_dispose_f(id, true);
    em_error_reset();
    return 0;
}
