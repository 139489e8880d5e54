// The sound commands of a dance: Mute, Talking Notes, the soundtrack choices and the dancers' voices.
#include "sound/sound.h"

#include <vector>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_timer.h"
#include "dance/dancer.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "platform/menu.h"
#include "sound/sound_internal.h"
#include "sound/soundtrack_choice.h"
#include "timers/timer_quicktime_movie.h"
#include "view_framework/view_windows.h"

namespace {

// Command handlers that the menus call in two phases, one to enable and mark an item and one to
// run it. A run first passes the same conditions as the enabling, then changes the dance or the
// mute, marks the document changed where the dance was edited, and has the commands enabled again,
// since one setting decides whether others are available. Playback in a dance window blocks the
// changes made here. The soundtrack handlers share the dance's clock kind and its parameter
// record, while the voice menu works on the selected dancers.
bool snd_playing_f() { return dn_dance_animate_view_window_find_f(-1) != -1; }

// Handlers answer other phases with CM_PHASE_NOT_HANDLED, which keeps "not mine" apart from 0,
// meaning disabled or failed.
bool snd_handled_phase(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

// Picks what the chooser offers; the movie command falls to the default and gets MDC_FORMAT_ALL.
int32_t snd_soundtrack_format(int16_t command) {
    switch (command) {
    case SND_COMMAND_SOUNDTRACK_CD: return MDC_FORMAT_CD;
    case SND_COMMAND_SOUNDTRACK_MIDI: return MDC_FORMAT_MIDI;
    default: return MDC_FORMAT_ALL;
    }
}

// The dance's soundtrack parameter record, made and handed to its clock directory when missing.
DT_DATA_HNDL snd_soundtrack_parameters_f(int32_t document) {
    if (DT_DATA_HNDL found = dnt_dance_timer_kind_param_hndl_get_f(document, TIM_KIND_QUICKTIME_MOVIE)) return found;
    DT_DATA_HNDL made = tqm_timer_quicktime_movie_param_hndl_create_f();
    // A nonzero answer from the setter is an error. On success the record is fetched from the
    // dance again, so the caller edits the one the dance holds.
    if (!made || dnt_dance_timer_kind_param_hndl_set_e(document, made)) return DT_DATA_HNDL();
    return dnt_dance_timer_kind_param_hndl_get_f(document, TIM_KIND_QUICKTIME_MOVIE);
}

// The soundtrack item that names the file: the CD item for a CD track, the MIDI item for a MIDI
// file, else the movie item.
int16_t snd_soundtrack_command_f(FP_FILE_PATH_TYPE path) {
    if (mdc_cd_track_is_f(path)) return SND_COMMAND_SOUNDTRACK_CD;
    FM_FILE_IDENTIFIER_TYPE file{};
    // Looking up a missing file may count as an error, and this runs merely to mark a menu. The
    // count is therefore saved and put back around the lookup.
    const int16_t errors = em_error_count_get_f();
    const bool found = path && fp_file_path_indentifier_get_f(path, &file) == 1;
    em_error_count_set(errors);
    // A file that can't be found is taken for a movie, so a dance whose MIDI file has gone missing
    // has the movie item checked.
    return found && snd_is_midi(&file) ? SND_COMMAND_SOUNDTRACK_MIDI : SND_COMMAND_SOUNDTRACK_MOVIE;
}

// Checks the one soundtrack item that names the dance's soundtrack.
void snd_soundtrack_check(int16_t command, int32_t document) {
    bool checked = false;
    // On the tick clock a soundtrack record may still be kept, but none of its items is checked.
    // On the movie clock a MIDI file checks 279 and leaves 154 and 158 unchecked.
    if (dnt_dance_timer_kind_get_f(document) == TIM_KIND_QUICKTIME_MOVIE) {
        DT_DATA_HNDL parameters = dnt_dance_timer_kind_param_hndl_get_f(document, TIM_KIND_QUICKTIME_MOVIE);
        checked = snd_soundtrack_command_f(tqm_timer_quicktime_movie_file_path_get_f(parameters)) == command;
    }
    cm_command_check_set(command, checked);
}

constexpr int16_t kDefaultVoiceItem = 1;
constexpr int16_t kVoiceMenuFixedItems = 2; // the default voice and a line

// Whether a dancer of the dance may be given a voice: sound on, talking notes on, speech
// present, nothing playing.
bool snd_voice_wanted_f(int32_t document) {
    return !snd_sound_mute_get_f() && dn_dance_talking_notes_get_f(document) && tts_text_to_speech_present_f() &&
           !snd_playing_f();
}

} // namespace

uint8_t dnc_command_function_mute(int16_t command, intptr_t, int32_t, char phase) {
    if (!snd_handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    const bool enabled = !snd_playing_f();
    if (phase == CM_PHASE_RUN && enabled) {
        snd_sound_mute_set(!snd_sound_mute_get_f());
        // Other sound commands depend on the mute, so their state is worked out again at once. The
        // mute belongs to the program, so no document is marked changed.
        cm_commands_enable_handle();
    }
    // Set after the flip, so the mark shows the new state.
    cm_command_check_set(command, snd_sound_mute_get_f() != 0);
    return enabled ? 1 : 0;
}

uint8_t dnc_command_function_talking_notes_f(int16_t command, intptr_t, int32_t document, char phase) {
    if (!snd_handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    const bool enabled = !snd_sound_mute_get_f() && tts_text_to_speech_present_f() && !snd_playing_f();
    if (phase == CM_PHASE_RUN && enabled) {
        dn_dance_talking_notes_set(document, !dn_dance_talking_notes_get_f(document));
        // Unlike the mute, this setting is stored in the dance, so the document counts as edited.
        dc_document_changed_set(document);
        cm_commands_enable_handle();
    }
    cm_command_check_set(command, dn_dance_talking_notes_get_f(document) != 0);
    return enabled ? 1 : 0;
}

uint8_t fc_command_function_no_soundtrack(int16_t command, intptr_t, int32_t document, char phase) {
    if (!snd_handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    const bool enabled = !snd_playing_f();
    // The clock kind is tested so that choosing the item again on a tick-clock dance does not mark
    // the document changed.
    if (phase == CM_PHASE_RUN && enabled && dnt_dance_timer_kind_get_f(document) != TIM_KIND_TICKS) {
        dnt_dance_timer_kind_set_e(document, TIM_KIND_TICKS);
        dc_document_changed_set(document);
        cm_commands_enable_handle();
    }
    cm_command_check_set(command, dnt_dance_timer_kind_get_f(document) == TIM_KIND_TICKS);
    return enabled ? 1 : 0;
}

uint8_t fc_command_function_movie_f(int16_t command, intptr_t parameter, int32_t document, char phase) {
    if (!snd_handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    const bool enabled = !snd_sound_mute_get_f() && !snd_playing_f();
    // A run while muted or playing ends here too: it only refreshes the mark and answers 0.
    if (phase == CM_PHASE_ENABLE || !enabled) {
        snd_soundtrack_check(command, document);
        return enabled ? 1 : 0;
    }
    if (en_quick_time_version <= 0) return 0;
    // A nonzero parameter is the address of a file identifier, which must stay valid during the
    // call; the chooser is then skipped.
    if (parameter != 0) {
        const auto* file = reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(parameter);
        if (!dnc_dance_timer_quicktime_set_f(document, file)) return 0;
        cm_command_check_set(command, true);
        snd_soundfont_check(file);
        return 1;
    }
    DT_DATA_HNDL parameters = snd_soundtrack_parameters_f(document);
    if (!parameters) return 0;
    // For a CD track, a record without a label field first takes in the dance's own label record,
    // so the chooser opens with those labels. A record that has the field is left alone.
    if (command == SND_COMMAND_SOUNDTRACK_CD && !dt_data_field_hndl_get_f(parameters, MDC_LABEL_KIND))
        if (DT_DATA_HNDL labels = dnt_dance_timer_kind_param_hndl_get_f(document, MDC_LABEL_KIND))
            dtr_data_reference_element_insert_f(parameters, labels, -1);
    // Leaving the chooser without a choice still answers 1, as the command was handled; the clock
    // kind and the document's changed state stay as they were.
    if (!mdc_movie_dialog_choose_class::do_f(parameters, command == SND_COMMAND_SOUNDTRACK_CD,
                                             snd_soundtrack_format(command)))
        return 1;
    // The clock is switched only after a choice, so a dance on the tick clock stays there when the
    // chooser is cancelled.
    dnt_dance_timer_kind_set_e(document, TIM_KIND_QUICKTIME_MOVIE);
    dc_document_changed_set(document);
    cm_commands_enable_handle();
    FM_FILE_IDENTIFIER_TYPE chosen{};
    // The chosen file is looked up with the error count saved, as in snd_soundtrack_command_f; a
    // path that leads to no file just skips the check.
    const int16_t errors = em_error_count_get_f();
    FP_FILE_PATH_TYPE path = tqm_timer_quicktime_movie_file_path_get_f(parameters);
    const bool found = path && fp_file_path_indentifier_get_f(path, &chosen) == 1;
    em_error_count_set(errors);
    if (found) snd_soundfont_check(&chosen);
    return 1;
}

// Takes a window, not a document, because the selection belongs to the window; the dance is found
// through it.
uint8_t drc_command_function_voice(int16_t, intptr_t, int32_t window, char phase) {
    if (!snd_handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    return !drc_selected_dancers_get_f(window).empty() && snd_voice_wanted_f(vw_view_window_document_id_get_f(window))
               ? 1
               : 0;
}

uint8_t drc_dancer_voice_command_function_f(int16_t menu, int16_t item, char phase) {
    const int32_t window = drc_menu_window_get_f();
    if (window == -1) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (!snd_voice_wanted_f(document)) return 0;
    const std::vector<DT_DATA_HNDL> dancers = drc_selected_dancers_get_f(window);
    // Built once: the installed voices follow the fixed items.
    if (mn_menu_item_count_get_f(menu) <= kVoiceMenuFixedItems) {
        const int16_t count = tts_voices_count_get_f();
        for (int16_t i = 1; i <= count; ++i) {
            TTS_VOICE_SPEC_TYPE spec{};
            TTS_VOICE_DESCRIPTION_TYPE voice{};
            if (tts_voice_get_by_index_f(i, &spec) && tts_voice_description_get_f(&spec, &voice)) {
                mn_item_append(menu, " ");
                // The new item is the last one, so the item count is its number.
                mn_item_string_set(menu, mn_menu_item_count_get_f(menu), voice.name);
            }
        }
    }
    if (phase == CM_PHASE_RUN) {
        // Item 1 is the default voice: an empty description, which no installed voice matches.
        TTS_VOICE_SPEC_TYPE spec{};
        TTS_VOICE_DESCRIPTION_TYPE voice{};
        // The item number less 2 is the voice's index: item 5 asks for voice 3. The line, item 2,
        // would give index 0, below the first voice. A failed lookup returns before any dancer is
        // changed.
        if (item != kDefaultVoiceItem && !(tts_voice_get_by_index_f(int16_t(item - kVoiceMenuFixedItems), &spec) &&
                                           tts_voice_description_get_f(&spec, &voice)))
            return 0;
        for (DT_DATA_HNDL dancer : dancers) dr_dancer_voice_descrition_set_e(dancer, &voice);
        dc_document_changed_set(document);
        cm_commands_enable_handle();
    }
    // Marks are cleared and set afresh, since dancers may differ: two dancers with the voice of
    // item 4 and one with no voice leave items 1 and 4 checked.
    mn_menu_items_unmark_f(menu);
    for (DT_DATA_HNDL dancer : dancers) {
        TTS_VOICE_DESCRIPTION_TYPE voice{};
        const int16_t found = dr_dancer_voice_descrition_get_f(dancer, &voice) && voice.name[0]
                                  ? mn_menu_item_find_f(menu, voice.name)
                                  : int16_t(0);
        // A voice whose name is not in the menu, such as one not installed here, is shown as the
        // default voice; the dancer's stored voice is not changed by this.
        mn_item_check(menu, found > 0 ? found : kDefaultVoiceItem, true);
    }
    return 1;
}
