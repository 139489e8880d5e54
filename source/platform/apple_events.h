// The host's requests as the program's Apple events: files named on the command line or
// dropped on the screen are "open documents", those named after --print "print documents",
// closing the screen window or SIGTERM is "quit". A drop is first offered to the window under the mouse as a drag; only the files
// no window takes are opened as documents. Files open through the file commands' hook;
// quitting runs the Quit command, so its save-changes questions may cancel it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object_class.h"
#include "core/types.h"
#include "host/events/events.h"

struct FM_FILE_IDENTIFIER_TYPE;

// Result codes returned to the sender.
constexpr int16_t AEH_NO_ERR = 0;
constexpr int16_t AEH_EVENT_NOT_HANDLED = -1708;
constexpr int16_t AEH_FILE_NOT_FOUND = -43;

constexpr int16_t AEH_COMMAND_CLOSE = 3;
constexpr int16_t AEH_COMMAND_SAVE = 4;
constexpr int16_t AEH_COMMAND_PRINT = 9;
constexpr int16_t AEH_COMMAND_QUIT = 11;
constexpr int16_t AEH_COMMAND_PRINT_STANCES = 78;
constexpr int16_t AEH_COMMAND_PREFERENCES = 111;
// The file kinds a print event prints.
constexpr int16_t AEH_FILE_KIND_DANCE = 1;
constexpr int16_t AEH_FILE_KIND_STANCES = 2;
constexpr int16_t AEH_FILE_KIND_DANCE_VERSION_1 = 13;
constexpr int16_t AEH_FILE_KIND_STANCES_VERSION_1 = 14;

// One event being handled: its class and id, the host request it carries, whether the user
// may be asked things, and the result for the sender (starts as "not handled"). Made with new
// (null when out of memory) and ended with dispose.
class CAppleEvent : public obc_object_class {
public:
    CAppleEvent(int32_t event_class, int32_t event_id, he_request request);
    int32_t GetEventClass() const { return event_class_; }
    int32_t GetEventID() const { return event_id_; }
    const he_request& GetRequest() const { return request_; }
    // The host sends no parameters, so none is ever left unread.
    bool GotRequiredParams() const { return true; }
    // Interaction is granted at once on this host and remembered; 0.
    int16_t RequestInteraction(int32_t timeout_ticks);
    bool InteractionGranted() const { return interaction_granted_; }
    void SetErrorResult(int16_t result) { error_result_ = result; }
    int16_t GetErrorResult() const { return error_result_; }

private:
    int32_t event_class_;
    int32_t event_id_;
    he_request request_;
    bool interaction_granted_ = false;
    int16_t error_result_ = AEH_EVENT_NOT_HANDLED;
};

// Opens a file as the user's Open command does (permission 0 read and write, 1 read only);
// returns whether an error is on the stack.
using aeh_file_open_function = bool (*)(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission);
// Opens the default start-up files (resume file, default palettes, a new dance).
using aeh_default_files_open_function = void (*)();

// The file commands install their opener (null: the default, which reports that the file
// cannot be opened); the start-up installs the default files' opener (null: nothing).
void aeh_file_open_function_set(aeh_file_open_function function);
void aeh_default_files_open_function_set(aeh_default_files_open_function function);
// Opens a file through the installed opener, as the user's Open command does (menus of files
// use it); whether an error is on the stack.
bool aeh_file_open_e(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission);

// The event being handled now; null between events.
extern CAppleEvent* aeh_apple_event;
// Whether the default start-up files were opened (by the first open-application or
// open-documents event).
extern boolean default_files_opened;

// A route's handler: (event class, event id, the host request, reference constant) -> the
// result for the sender.
using aeh_event_handler_type = int16_t (*)(int32_t event_class, int32_t event_id, const he_request& request,
                                           int32_t reference);
constexpr int32_t AEH_ANY = fourcc("****");
constexpr int16_t AEH_PARAM_ERR = -50;

// Start-up step: when the environment has high-level events (en_mac_apple_events), routes
// every class and id to AppleEventHandler. Returns whether an error is on the stack.
bool aeh_apple_event_initailize_e();
// Routes the high-level events of a class and id (AEH_ANY matches any) to the handler with
// its reference constant, replacing the route of the same pair and kind. The route naming an
// event most exactly takes it, system routes only when no application route does. A null
// handler or a full route table reports AEH_PARAM_ERR (manager 0). Returns whether an error
// is on the stack.
bool aeh_event_handler_install_e(int32_t event_class, int32_t event_id, aeh_event_handler_type handler,
                                 int32_t reference, bool system);
// The handler start-up routes everything to: aeh_DoAppleEvent.
int16_t AppleEventHandler(int32_t event_class, int32_t event_id, const he_request& request, int32_t reference);
// Takes the host's next request for a high-level event and hands it to the route of its class
// and id; other events and an empty request queue do nothing, and a request no route takes
// is dropped (not handled).
void aeh_apple_event_do(const EventRecord* event);
// Handles one event of a class and id with the request it carries; the result for the sender.
int16_t aeh_DoAppleEvent(int32_t event_class, int32_t event_id, const he_request& request);
// The dispatch by class and id of the current event; returns whether an error is on the stack.
bool aeh_apple_event_execute_e(CAppleEvent* event);
// Open application: unless shift is down, opens the default files the first time.
void aeh_open_application_do();
// Opens the event's files in order through the opener (a failure is retried read-only); stops
// at a file that does not exist (the opener reports it by name, its code becomes the result)
// or still fails to open (the error stays on the stack, the result is 0). A print event
// ('pdoc') prints each file it opened, a stance palette by command 78, a dance by command 9
// and then Close (3), and goes on past a file that fails: each failure is shown when it
// happens, naming the file. The user's cancel of a question while opening stops either.
void aeh_DoOpenOrPrintDocEvent(CAppleEvent* event, const std::vector<std::string>& paths);
// A drop: files and text offered to the window under the point as one drag, the files no
// window accepted then opened as documents.
void aeh_drop_do(CAppleEvent* event, const he_request& request);
// True with no event being handled, else whether the event's interaction was granted.
bool aeh_apple_event_interation_allowed_f();
