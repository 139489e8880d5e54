// Old-style windows and items: window kinds and item kinds written as plain functions instead
// of classes. A kind supplies a table {message, function} through one of two directories
// keyed by kind; two adapter classes send the matching message to that table around each
// operation of the view tree that matters to the old code. A kind without a table, or a
// message without a function, is no error: the adapter skips the call (or does the base
// class's work) and answers 0 where it answers at all. The plain window of every kind
// without a class of its own is the old-style window.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "view_framework/view_window.h"
#include "documents/function_table.h"

// Window messages.
enum : int16_t {
    VW_MESSAGE_DRAW = 0,
    VW_MESSAGE_ACTIVATE = 1,
    VW_MESSAGE_DEACTIVATE = 2,
    VW_MESSAGE_RESIZE = 3,
    VW_MESSAGE_CREATE = 4,
    VW_MESSAGE_DISPOSE = 5,
    VW_MESSAGE_CLICK = 7,
    VW_MESSAGE_SELECTION_SIZE = 10,
    VW_MESSAGE_MOVED = 11,
    VW_MESSAGE_SELECTION_CHANGED = 12,
    VW_MESSAGE_SAVE = 13,
    VW_MESSAGE_RESTORE = 14,
    VW_MESSAGE_OPEN = 15,
    VW_MESSAGE_SAVE_DATA = 17,
    VW_MESSAGE_CURSOR = 18,
    VW_MESSAGE_SIZE_LIMITS = 19,
    VW_MESSAGE_COLOR_MAP = 20,
    VW_MESSAGE_CLEARED = 21,
};
// Item messages.
enum : int16_t {
    VI_MESSAGE_DRAW = 0,
    VI_MESSAGE_ACTIVATE = 1,
    VI_MESSAGE_DEACTIVATE = 2,
    VI_MESSAGE_RESIZE = 3,
    VI_MESSAGE_CREATE = 4,
    VI_MESSAGE_DISPOSE = 5,
    VI_MESSAGE_CLICK = 7,
    VI_MESSAGE_KEY = 8,
    VI_MESSAGE_IDLE = 9,
    VI_MESSAGE_TRACK = 10,
    VI_MESSAGE_CLEAR = 12,
    VI_MESSAGE_COLOR_SETUP = 13,
    VI_MESSAGE_SCROLL_SETUP = 14,
    VI_MESSAGE_ROTATE = 15,
    VI_MESSAGE_ZOOM = 16,
    VI_MESSAGE_VALUE_GET = 18,
    VI_MESSAGE_VALUE_SET = 19,
    VI_MESSAGE_SHOW_SELECTION = 20,
    VI_MESSAGE_CHANGED = 21,
    VI_MESSAGE_CURSOR = 22,
};

#pragma pack(push, 2)
// The parameter block of a message: which member holds depends on the message. Blocks live on
// the sender's stack for the duration of the call.
struct VW_FUNCTION_PARAMETER_TYPE {
    struct draw_type { // window 0; also the update flag of item message 0 sent by vi_view_item_send
        int32_t unused[2];
        boolean off_screen;
    };
    struct event_type { // window 7, 18; item 7, 22
        int32_t modifiers;
        gm_2d_point_type point;
        int32_t time;
    };
    struct result_type { // window 10
        int32_t result;
    };
    struct record_type { // window 13, 14
        DT_DATA_HNDL record;
    };
    struct open_type { // window 15
        int16_t document;
        gm_2d_rect_type* rect;
        DT_DATA_HNDL saved;
        int32_t window;
    };
    struct size_limits_type { // window 19
        int16_t min_width, min_height, max_width, max_height;
    };
    struct create_type { // item 4: the item's user data
        int32_t user_data;
    };
    struct key_type { // item 8
        int32_t modifiers;
        char character;
        int32_t time;
        boolean handled;
    };
    struct scroll_setup_type { // item 14
        int32_t dh, dv;
    };
    struct rotate_type { // item 15
        int16_t axis, angle, cosine, sine;
    };
    struct zoom_type { // item 16
        int32_t value, minimum, maximum, step;
    };
    struct value_type { // item 18, 19
        int32_t value;
    };

    VW_FUNCTION_PARAMETER_TYPE() : draw{} {}
    union {
        draw_type draw;
        event_type event;
        result_type selection_size;
        record_type save;
        open_type open;
        size_limits_type size_limits;
        gm_2d_rect_type rect; // window 21; item 12
        create_type create;
        key_type key;
        gm_2d_point_type point; // item 10
        scroll_setup_type scroll_setup;
        rotate_type rotate;
        zoom_type zoom;
        value_type value;
    };
};
#pragma pack(pop)
static_assert(offsetof(VW_FUNCTION_PARAMETER_TYPE::draw_type, off_screen) == 8);
static_assert(sizeof(VW_FUNCTION_PARAMETER_TYPE::event_type) == 12);
static_assert(offsetof(VW_FUNCTION_PARAMETER_TYPE::key_type, time) == 6);
static_assert(sizeof(VW_FUNCTION_PARAMETER_TYPE::key_type) == 12);
static_assert(sizeof(VW_FUNCTION_PARAMETER_TYPE::zoom_type) == 16);

class vic_view_item_class;
// A window kind's function: (window, block).
using vw_window_function = void (*)(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// An item kind's function: (item, block); what it answers counts for create (non-zero: an
// error), scroll setup and value set only.
using vi_item_function = int32_t (*)(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);

// The directories, one row per kind that has a table (null until its owner installs one),
// ended by kind -1.
extern FN_DIRECTORY_RECORD_TYPE vwt_function_directory[];
extern FN_DIRECTORY_RECORD_TYPE vit_function_directory[];
// Installs the table of a listed kind (null: none again); false for a kind the directory does
// not list. Each kind's owner installs its table at start.
bool vwt_function_table_install(int16_t kind, const FN_TABLE_RECORD_TYPE* table);
bool vit_function_table_install(int16_t kind, const FN_TABLE_RECORD_TYPE* table);
// The function of a message of a window or item kind; null when there is none.
vw_window_function vwt_function_get_f(int16_t kind, int16_t message);
vi_item_function vit_function_get_f(int16_t kind, int16_t message);

class vwo_view_window_old_class : public vwc_view_window_class {
public:
    // Calls the kind's function for the message with the block; whether there was one.
    bool message_send_f(int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters);

    // Message 1 / 2 after the base's change; nothing when already in that state.
    void activate() override;
    void deactivate() override;
    // Message 5 (a registered window with its platform window), then the base.
    void dispose() override;
    // The kind's drawing (message 0, off screen when asked), message 21 with the bounds, then
    // the children; a hidden window or one that may not draw is only touched.
    void update(bool off_screen) override;
    // Message 21 with the rectangle (null: the bounds), then the base's erasing.
    void clear(const gm_2d_rect_type* rect) override;
    // Message 7, then the children's click while the window still exists (false when gone).
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // A press no child handled becomes a click (handled when the click is).
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Message 18, then the base.
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The base, then message 13 / 14 with the record; the error state.
    bool save_e(DT_DATA_HNDL record) override;
    bool restore_e(DT_DATA_HNDL record) override;
    // Message 3, then the base's layout.
    void resize_contents() override;
    // Message 4; the error state.
    bool create_e() override;
    // Message 11 / 12.
    void moved() override;
    void selection_changed() override;
    // Message 10's long; 0 without a function.
    int32_t selection_size_get_f() override;
    // The window's limits as message 19 leaves them.
    void size_limits_get_f(int16_t* min_width, int16_t* min_height, int16_t* max_width, int16_t* max_height) override;
};

class vio_view_item_old_class : public vic_view_item_class {
public:
    // A new item of the kind in parent (user data and title as given); null (the half-made item
    // disposed) after an error.
    static vio_view_item_old_class* view_item_create_f(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                       int16_t left, int16_t bottom, int16_t right, int32_t user_data,
                                                       const char* title);
    // Calls the kind's function for the message with the block, the item made current when
    // `current`; whether there was one. Its answer goes to `result` when not null.
    bool message_send_f(int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters, bool current,
                        int32_t* result = nullptr);

    void activate() override;
    void deactivate() override;
    // Message 5, then the item's disposal.
    void dispose() override;
    // When visible: message 12 with the rectangle (null: the bounds), else the item's erasing.
    void clear(const gm_2d_rect_type* rect) override;
    // Message 0, then the children.
    void draw() override;
    // Message 9 while the idle flag is set.
    void idle() override;
    // Enabled and visible: message 8's handled byte; otherwise false.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    void color_setup() override;
    // Enabled and visible: message 7 (true when there is a function); otherwise false.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The item's layout, then message 3.
    void resize() override;
    // Message 4 with the user data; an error when the function answers non-zero.
    bool create_e() override;
    void scroll_setup(int32_t dh, int32_t dv) override;
    // Enabled and visible: message 10 with the point.
    void track(const gm_2d_point_type* point) override;
    // False for a kind whose table has no drawing function.
    bool updatable_f() override;
};
