// The desktop's clipboard: the X11 CLIPBOARD selection, reached through a connection and a hidden
// window of this module's own and served on a thread of its own, so other programs are answered
// whatever the program's own loop is doing. Data travels under targets named as MIME types
// ("image/png") or X atoms ("UTF8_STRING"); data larger than one X request crosses in pieces
// (INCR) both ways. Called from one thread (the program's) at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum hcb_answer {
    HCB_DONE,      // the data or the list was read
    HCB_NOTHING,   // no owner, or the owner does not offer the target
    HCB_NO_ANSWER, // the owner fell silent for HCB_SILENCE_SECONDS
};

// How long another program may leave a question (or a piece of a transfer) unanswered.
constexpr int32_t HCB_SILENCE_SECONDS = 2;

struct hcb_format {
    std::string target;
    std::vector<uint8_t> bytes;
};

// Connects to the X display named (null: $DISPLAY); true when connected, already or now.
bool hcb_clipboard_open_f(const char* display);
// Whether connected.
bool hcb_clipboard_connected_f();
// When `keep` and the program owns the clipboard, hands its content to a clipboard manager where
// one runs (SAVE_TARGETS; as long as the manager keeps asking), then disconnects. Nothing when
// not connected.
void hcb_clipboard_close(bool keep);
// Takes the clipboard offering these formats, in order, in place of any offered before; false
// when not connected or the server gave the clipboard to another.
bool hcb_clipboard_own_f(std::vector<hcb_format> formats);
// Whether the program owns the clipboard: another program taking it, as far as the server has
// told by the time of the call, ends that.
bool hcb_clipboard_owned_f();
// How many times the clipboard changed hands or content, the program's own takes included, as
// far as the X server tells (its XFixes extension); 0 when not connected.
uint32_t hcb_clipboard_changes_f();
// The targets the clipboard's owner offers, into out (emptied first); an owner that fell silent
// is asked again only after the clipboard changed or one of its targets was read.
hcb_answer hcb_clipboard_targets_get_f(std::vector<std::string>* out);
// The target's data from the clipboard's owner, whole, into out (emptied first).
hcb_answer hcb_clipboard_read_f(const std::string& target, std::vector<uint8_t>* out);
