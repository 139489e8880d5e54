#include "platform/apple_events.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/ui_types.h"
#include "core/window_registry_hooks.h"
#include "documents/document.h"
#include "file/file_manager.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "platform/drag.h"
#include "platform/event_loop.h"

CAppleEvent* aeh_apple_event = nullptr;
boolean default_files_opened = 0;

namespace {

constexpr int32_t kInteractionTimeoutLong = 2147483647;
constexpr int32_t kInteractionTimeoutAllowed = 134217727;

// Until the file commands install theirs, no way of opening a file exists.
bool file_open_unavailable(const FM_FILE_IDENTIFIER_TYPE*, int16_t) {
    em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
    return true;
}

aeh_file_open_function file_open = file_open_unavailable;
aeh_default_files_open_function default_files_open = nullptr;

// The routes of high-level events, in install order: the platform's handler table.
struct event_route {
    int32_t event_class;
    int32_t event_id;
    aeh_event_handler_type handler;
    int32_t reference;
    bool system;
};
constexpr size_t kRouteCount = 8;
std::array<event_route, kRouteCount> routes{};

// The route that takes an event: application routes before system ones, and among those the
// one naming the class and id most exactly (the first installed on a tie); null when none.
const event_route* route_find(int32_t event_class, int32_t event_id) {
    for (bool system : {false, true}) {
        const event_route* best = nullptr;
        int best_exact = -1;
        for (const event_route& route : routes) {
            if (!route.handler || route.system != system) continue;
            if ((route.event_class != AEH_ANY && route.event_class != event_class) ||
                (route.event_id != AEH_ANY && route.event_id != event_id))
                continue;
            const int exact = (route.event_class == event_class) + (route.event_id == event_id);
            if (exact > best_exact) best = &route, best_exact = exact;
        }
        if (best) return best;
    }
    return nullptr;
}

bool shift_down() { return (he_modifiers_get_f() & HE_SHIFT_KEY) != 0; }

// Whether an error on the stack says the file may not be written (or is being written by another
// program): what opening it read-only mends. Anything else fails read-only as well.
bool write_refused_f() {
    static constexpr int16_t kRefusals[] = {HF_PERMISSION_ERR,      HF_WRITE_PERMISSION_ERR, HF_ACCESS_DENIED_ERR,
                                            HF_WRITE_PROTECTED_ERR, HF_FILE_LOCKED_ERR,      HF_FILE_BUSY_ERR,
                                            HF_OPEN_FOR_WRITING_ERR};
    for (int16_t n = 0; n < em_error_count_get_f(); ++n)
        if (em_error_stack[n].manager == EM_MANAGER_PLATFORM &&
            std::find(std::begin(kRefusals), std::end(kRefusals), em_error_stack[n].code) != std::end(kRefusals))
            return true;
    return false;
}

// Opens the default files the first time. Their opening discards its own errors: those the
// documents asked for left before it are kept, to be shown after the event.
void default_files_open_once() {
    if (!default_files_opened && !shift_down() && default_files_open) {
        EM_ERROR_STACK_TYPE stack[EM_STACK_SIZE];
        std::copy(std::begin(em_error_stack), std::end(em_error_stack), stack);
        const int16_t count = em_number_of_errors, action = em_error_action_number;
        const std::string object = em_error_action_object_str;
        default_files_open();
        if (count > 0) {
            std::copy(std::begin(stack), std::end(stack), em_error_stack);
            em_number_of_errors = count;
            em_error_action_set(action);
            em_error_action_object_set(object.c_str());
        }
    }
    default_files_opened = 1;
}

// The drag of one dropped file, to ask the window whether it takes that file.
// The printing of an opened file, as its document's commands print it: a stance palette prints
// the palettes; a dance prints and closes.
void document_print(int16_t file_kind) {
    if (file_kind == AEH_FILE_KIND_STANCES || file_kind == AEH_FILE_KIND_STANCES_VERSION_1) {
        cm_command_execute(AEH_COMMAND_PRINT_STANCES);
    } else if (file_kind == AEH_FILE_KIND_DANCE || file_kind == AEH_FILE_KIND_DANCE_VERSION_1) {
        cm_command_execute(AEH_COMMAND_PRINT);
        cm_command_execute(AEH_COMMAND_CLOSE);
    }
}

bool file_acceptable(const std::string& path, gm_2d_point_type where, gm_2d_point_type local, int32_t window) {
    DRG_DRAG_TYPE one;
    one.mouse = where;
    one.items.push_back({{DRG_FLAVOUR_FILE, std::vector<char>(path.begin(), path.end())}});
    return drg_drag_view_acceptable_f(&one, local, window);
}

} // namespace

CAppleEvent::CAppleEvent(int32_t event_class, int32_t event_id, he_request request)
    : event_class_(event_class), event_id_(event_id), request_(std::move(request)) {}

int16_t CAppleEvent::RequestInteraction(int32_t) {
    interaction_granted_ = true;
    return AEH_NO_ERR;
}

void aeh_file_open_function_set(aeh_file_open_function function) {
    file_open = function ? function : file_open_unavailable;
}

bool aeh_file_open_e(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) { return file_open(file, permission); }

void aeh_default_files_open_function_set(aeh_default_files_open_function function) { default_files_open = function; }

bool aeh_apple_event_initailize_e() {
    if (en_mac_apple_events) return aeh_event_handler_install_e(AEH_ANY, AEH_ANY, AppleEventHandler, 0, false);
    return em_error_occurred_f();
}

bool aeh_event_handler_install_e(int32_t event_class, int32_t event_id, aeh_event_handler_type handler,
                                 int32_t reference, bool system) {
    event_route* free_slot = nullptr;
    for (event_route& route : routes) {
        if (route.handler && route.event_class == event_class && route.event_id == event_id && route.system == system) {
            free_slot = &route;
            break;
        }
        if (!route.handler && !free_slot) free_slot = &route;
    }
    if (!handler || !free_slot) {
        em_error_report(AEH_PARAM_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    *free_slot = {event_class, event_id, handler, reference, system};
    return em_error_occurred_f();
}

int16_t AppleEventHandler(int32_t event_class, int32_t event_id, const he_request& request, int32_t) {
    return aeh_DoAppleEvent(event_class, event_id, request);
}

void aeh_apple_event_do(const EventRecord* event) {
    if (!event || event->what != HE_HIGH_LEVEL_EVENT) return;
    he_request request;
    if (!he_request_next_f(&request)) return;
    const int32_t event_class = int32_t(HE_REQUEST_EVENT_CLASS);
    const int32_t event_id = int32_t(he_request_id_get_f(request.kind));
    if (const event_route* route = route_find(event_class, event_id))
        route->handler(event_class, event_id, request, route->reference);
}

int16_t aeh_DoAppleEvent(int32_t event_class, int32_t event_id, const he_request& request) {
    CAppleEvent* event = new CAppleEvent(event_class, event_id, request);
    if (!event) return HM_MEM_FULL_ERR; // the memory error is on the stack
    CAppleEvent* outer = aeh_apple_event;
    aeh_apple_event = event;
    aeh_apple_event_execute_e(event);
    aeh_apple_event = outer;
    const int16_t result = event->GetErrorResult();
    event->dispose();
    return result;
}

void aeh_open_application_do() { default_files_open_once(); }

bool aeh_apple_event_execute_e(CAppleEvent* event) {
    if (!event) return em_error_occurred_f();
    const int32_t event_class = event->GetEventClass();
    const int32_t event_id = event->GetEventID();
    if (event_class == fourcc("aevt") && event_id == fourcc("oapp")) {
        if (event->GotRequiredParams()) {
            aeh_open_application_do();
            event->SetErrorResult(AEH_NO_ERR);
        }
    } else if (event_class == fourcc("aevt") && event_id == fourcc("odoc")) {
        const he_request& request = event->GetRequest();
        if (request.kind == HE_REQUEST_DROP)
            aeh_drop_do(event, request);
        else
            aeh_DoOpenOrPrintDocEvent(event, request.paths);
        // What the user named stays in front of what the default files open after it (a
        // picture named on the command line, of the new untitled dance).
        const auto front = [] {
            return vwh_window_registry_hooks.get().find_layer_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT);
        };
        const int32_t named = front();
        default_files_open_once();
        if (named != -1 && front() != named && ev_view_window_services.get().live_f(named))
            ev_view_window_services.get().select(named);
    } else if (event_class == fourcc("aevt") && event_id == fourcc("pdoc")) {
        const int16_t result = event->RequestInteraction(kInteractionTimeoutLong);
        if (result == AEH_NO_ERR)
            aeh_DoOpenOrPrintDocEvent(event, event->GetRequest().paths);
        else
            event->SetErrorResult(result);
    } else if (event_class == fourcc("aevt") && event_id == fourcc("pref")) {
        cm_command_execute(AEH_COMMAND_PREFERENCES);
    } else if (event_class == fourcc("aevt") && event_id == fourcc("quit")) {
        if (event->GotRequiredParams()) {
            const int16_t result = event->RequestInteraction(kInteractionTimeoutLong);
            // The Quit command ends the program; it returns only when the user cancelled.
            if (result == AEH_NO_ERR) cm_command_execute(AEH_COMMAND_QUIT);
            event->SetErrorResult(result);
        }
    } else if (event_id == fourcc("save") && (event_class == fourcc("aevt") || event_class == fourcc("core"))) {
        cm_command_execute(AEH_COMMAND_SAVE);
        if (event_class == fourcc("core")) event->SetErrorResult(AEH_NO_ERR);
    }
    return em_error_occurred_f();
}

void aeh_DoOpenOrPrintDocEvent(CAppleEvent* event, const std::vector<std::string>& paths) {
    const bool print = event && event->GetEventID() == fourcc("pdoc");
    int16_t result = AEH_NO_ERR;
    for (const std::string& path : paths) {
        FM_FILE_IDENTIFIER_TYPE file{};
        // A path to nothing is still opened by name, so that the user hears which file is
        // missing; one that can name no file (too long, a loop of links) says why.
        const int16_t resolved = fm_file_identifier_path_resolve_f(&file, path.c_str());
        const bool found = resolved == HF_NO_ERR;
        bool failed = false;
        if (!found && resolved != HF_FILE_NOT_FOUND_ERR && resolved != HF_DIR_NOT_FOUND_ERR) {
            em_error_report(resolved, EM_MANAGER_PLATFORM);
            fm_error_message_path_name(path.c_str(), FM_STRING_CANNOT_OPEN);
            result = AEH_FILE_NOT_FOUND;
            failed = true;
        } else {
            if (found) fm_file_identifier_file_kind_retrieve_e(&file);
            failed = file_open(&file, 0);
            // The user said no (an alert answered): nothing to try again read-only.
            if (failed && em_user_cancelled_f()) break;
            if (failed && !found) result = AEH_FILE_NOT_FOUND;
            // Tried again read-only only when writing was what was refused: a file refused for
            // what it holds is tried (and logged) once.
            if (failed && found && write_refused_f()) {
                em_error_reset();
                failed = file_open(&file, 1);
            }
        }
        if (!print) {
            if (failed) break; // the error is shown after the event
            continue;
        }
        // A file that cannot be printed is named now, and the others still print.
        if (!failed) document_print(file.file_kind);
        if (em_error_occurred_f()) em_error_display();
        em_error_reset();
    }
    if (event) event->SetErrorResult(result);
}

void aeh_drop_do(CAppleEvent* event, const he_request& request) {
    const gm_2d_point_type where{request.where.v, request.where.h};
    std::vector<std::string> taken, rest;
    int32_t host_window = 0;
    if (hs_window_find_f(request.where, &host_window) == HS_IN_CONTENT && host_window) {
        hs_rect content{};
        hs_window_content_rect_get(host_window, &content);
        const gm_2d_point_type local{int16_t(where.v - content.top), int16_t(where.h - content.left)};
        const int32_t window = hs_window_refcon_get_f(host_window);
        for (const std::string& path : request.paths)
            (file_acceptable(path, where, local, window) ? taken : rest).push_back(path);
    } else {
        rest = request.paths;
    }
    bool received = false;
    if (!taken.empty() || !request.text.empty()) received = drg_drop_receive_e(taken, request.text, where);
    // Files the window was to take but did not receive are not lost: they open as documents.
    if (!received && !taken.empty()) rest = request.paths;
    if (!rest.empty())
        aeh_DoOpenOrPrintDocEvent(event, rest);
    else if (event)
        event->SetErrorResult(AEH_NO_ERR);
}

bool aeh_apple_event_interation_allowed_f() {
    if (!aeh_apple_event) return true;
    return aeh_apple_event->RequestInteraction(kInteractionTimeoutAllowed) == AEH_NO_ERR;
}
