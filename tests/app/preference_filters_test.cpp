/*
 * Checks the preference panels at three levels: as registered filters, as live panels in a window,
 * and inside the Preferences dialog. The fixture builds a preferences document in memory, and
 * panels made on its directory read their starting values from the records and write clicks back
 * into them. Tests therefore set a field before making a panel, or click an item and then read the
 * field. The selector test calls the entry functions directly, and the last test follows edits
 * through OK and Cancel.
 */
#include "app/preference_filters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "view_framework/buttons.h"
#include "view_framework/control_view.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "external_code_interface/filter_registry.h"
#include "filter_dialogs/filter_panel.h"
#include "import_and_export/preferences_dialog.h"
#include "platform/dialog_script.h"

namespace {

// The preferences document in memory, the four panels registered, and a window for their panels.
class PreferenceFilters : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Emptying the registry first leaves only the filters registered below, which the test of
        // names and order relies on. The document kind has to be installed before a document of
        // that kind is created.
        flt_filter_registry_dispose();
        pf_preferences_document_kind_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
        pff_preference_filters_register();
        ASSERT_FALSE(em_error_occurred_f());
        const gm_2d_rect_type r{60, 40, 400, 500};
        window_ = vw_view_window_create_f(VW_WINDOW_KIND_FILTER_PREFERENCES, -1, &r, 0, "panels");
        ASSERT_NE(window_, -1);
    }
    void TearDown() override {
        // Panels go first, while the registry data they were made from and the window they sit in
        // still exist.
        for (fpc_filter_panel_class* panel : panels_) panel->dispose();
        flt_filter_registry_dispose();
        AppTest::TearDown();
    }
    static DT_DATA_HNDL directory() { return pf_preferences_directory_hndl_get_f(); }
    // The record is looked up on each call, so no pointer is kept across changes to the directory.
    // The result of the lookup is dereferenced unchecked: do not call this once the general record
    // has been deleted.
    static PF_PREFERENCES_TYPE* general() {
        return reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    }
    // The panel of the program's preference filter, as the Preferences dialog makes it.
    fpc_filter_panel_class* panel(int32_t format) {
        auto* made = fpc_filter_panel_class::filter_panel_create_f(
            vw_view_window_obj_get_f(window_), 5, 0, 20, 20, 21, 21,
            flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_PREFERENCES, format), directory(), -1, nullptr, 0);
        EXPECT_NE(made, nullptr);
        // A function that returns a value cannot use ASSERT, so a failed creation is reported
        // above and null goes back to the caller. Panels that were made are kept for TearDown to
        // dispose of.
        if (made) panels_.push_back(made);
        return made;
    }
    // The user clicks an item: a check box turns over before the filter hears it.
    static void click(fpc_filter_panel_class* panel, int16_t item) {
        auto* control = dynamic_cast<ctv_control_view*>(panel->child_find_f(item));
        ASSERT_NE(control, nullptr);
        // Only a check box is turned over here; another control sends the value it already has,
        // and any change to its state is left to the filter.
        if (dynamic_cast<cbc_check_box_class*>(control)) control->value_set(control->value_get_f() ? 0 : 1);
        control->parent_message_send_f(control->value_get_f(), 0);
    }
    static std::vector<int32_t> values(fpc_filter_panel_class* panel, int16_t count) {
        std::vector<int32_t> out;
        for (int16_t item = 1; item <= count; ++item) out.push_back(panel->item_value_get_f(item));
        return out;
    }
    int32_t preferences_ = -1;
    int32_t window_ = -1;
    std::vector<fpc_filter_panel_class*> panels_;
};

TEST_F(PreferenceFilters, TheFourPanelsAreRegisteredInTheirOrder) {
    std::vector<std::string> names;
    // The registry is read from its highest index down: with four filters the indexes run 3, 2, 1,
    // 0, so General sits at 3 and Joint Names at 0.
    for (int32_t index = flt_filter_count_get_f(FLT_FILTER_KIND_PREFERENCES) - 1; index >= 0; --index) {
        char name[256] = "";
        flt_filter_name_get(FLT_FILTER_KIND_PREFERENCES,
                            flt_filter_format_get_by_index_f(FLT_FILTER_KIND_PREFERENCES, index), name, true);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"General", "Units", "Windows", "Joint Names"}));
    FTL_FILTER_DATA_HNDL units = flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_PREFERENCES, PFF_FORMAT_UNITS);
    ASSERT_TRUE(units);
    const int32_t icon = (*units)->icon;
    const int16_t panel_template = (*units)->dialog_template_id;
    EXPECT_EQ(icon, PFF_PANEL_UNITS);
    EXPECT_EQ(panel_template, PFF_PANEL_UNITS);
}

TEST_F(PreferenceFilters, TheUnitsButtonFollowsTheStoredUnits) {
    // Units close to 3.3 light the second button and others the first: 3.2999 is 0.0001 away and
    // still counts, while 3.31 is 0.01 away and does not.
    const struct {
        double units;
        std::vector<int32_t> buttons;
    } cases[] = {{1.0, {1, 0}}, {3.3, {0, 1}}, {3.3000001, {0, 1}}, {3.31, {1, 0}}, {3.2999, {0, 1}}};
    for (const auto& c : cases) {
        general()->units = c.units;
        // A new panel is made for each case because the buttons are set from the stored units at
        // set-up.
        EXPECT_EQ(values(panel(PFF_FORMAT_UNITS), 2), c.buttons) << c.units;
    }
    // The last case stored 3.2999, so this panel starts with its second button on and the click on
    // the first is a real change.
    fpc_filter_panel_class* units = panels_.back();
    click(units, 1);
    // The unary plus hands the macro a plain value instead of a reference into the record.
    EXPECT_EQ(+general()->units, 1.0);
    EXPECT_EQ(values(units, 2), (std::vector<int32_t>{1, 0}));
    click(units, 2);
    EXPECT_EQ(+general()->units, 3.3);
    EXPECT_EQ(values(units, 2), (std::vector<int32_t>{0, 1}));
}

TEST_F(PreferenceFilters, TheThirdGeneralButtonStoresTwoAndIsTheOnlyOneOn) {
    // The stored number is one less than the item: 0 lights button 1, and clicking button 3 stores
    // 2.
    general()->close_animations_on_open_and_create = 0;
    fpc_filter_panel_class* choices = panel(PFF_FORMAT_GENERAL);
    EXPECT_EQ(values(choices, 3), (std::vector<int32_t>{1, 0, 0}));
    click(choices, 3);
    EXPECT_EQ(+general()->close_animations_on_open_and_create, 2);
    EXPECT_EQ(values(choices, 3), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(PreferenceFilters, TheWindowsPanelNamesItsBoxesAfterTheWindowsAndTurnsTheirFlagsOver) {
    // The flags alternate in the order of the boxes, so two neighbours read in the wrong order
    // would show up as a mismatch.
    general()->stage = 1;
    general()->timeline = 0;
    general()->edit_body = 1;
    general()->edit_palette = 0;
    general()->palette_edit_body = 1;
    fpc_filter_panel_class* windows = panel(PFF_FORMAT_WINDOWS);
    EXPECT_EQ(values(windows, 5), (std::vector<int32_t>{1, 0, 1, 0, 1}));
    const auto title = [&](int16_t item) {
        char text[256];
        windows->item_string_get(item, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(title(2), "Timeline");
    EXPECT_EQ(title(3), "Figure Editor");
    // Items 3 and 5 have the same title but different flags: 3 shows edit_body and 5 shows
    // palette_edit_body.
    EXPECT_EQ(title(5), "Figure Editor");
    click(windows, 2);
    EXPECT_EQ(+general()->timeline, 1);
    click(windows, 5);
    EXPECT_EQ(+general()->palette_edit_body, 0);
    EXPECT_EQ(values(windows, 5), (std::vector<int32_t>{1, 1, 1, 0, 0})) << "the boxes keep their own state";
}

TEST_F(PreferenceFilters, TheJointNamesPanelMakesItsRecordAtOnceWithEveryBoxTicked) {
    // The record must be missing beforehand, or finding it later would not prove that the panel
    // made it.
    ASSERT_EQ(dt_data_field_hndl_get_f(directory(), PFF_FORMAT_JOINT_NAMES), nullptr);
    fpc_filter_panel_class* names = panel(PFF_FORMAT_JOINT_NAMES);
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(directory(), PFF_FORMAT_JOINT_NAMES);
    ASSERT_TRUE(record) << "made as the panel was set up";
    EXPECT_EQ(dt_data_element_hndl_get_f(directory(), dt_data_element_count_get_f(directory()) - 1), record)
        << "the directory's last child";
    EXPECT_EQ(values(names, 3), (std::vector<int32_t>{1, 1, 1}));
    click(names, 2);
    // Variable ids match item numbers: clicking box 2 stores 0 under id 2 and leaves id 1 at 1.
    EXPECT_EQ(dtv_data_variable_char_get_f(record, 2, 1), 0);
    EXPECT_EQ(dtv_data_variable_char_get_f(record, 1, 1), 1);
    panel(PFF_FORMAT_JOINT_NAMES);
    EXPECT_EQ(values(panels_.back(), 3), (std::vector<int32_t>{1, 0, 1})) << "set up from the record";
}

TEST_F(PreferenceFilters, EachPanelAnswersItsSelectors) {
    int16_t hit = 1;
    const intptr_t globals = intptr_t(directory().number());
    const intptr_t item = reinterpret_cast<intptr_t>(&hit);
    fpc_filter_panel_class* scratch = panel(PFF_FORMAT_GENERAL);
    const intptr_t on = reinterpret_cast<intptr_t>(scratch->filter_panel_pointer_f());
    // Selector 1 sets a panel up and 4 reports a hit, here on item 1. General and units answer the
    // hit with 1, windows and joint names with 5, which is also what selector 2 gets from each of
    // them.
    const struct {
        const char* name;
        exc_entry_type entry;
        int32_t set_up, hit;
    } cases[] = {
        {"general", pff_preference_filter_general_f, 1, 1},
        {"units", pff_preference_filter_units_f, 1, 1},
        {"windows", pff_preference_filter_windows_f, 1, 5},
        {"joint names", pff_preference_filter_joint_names_f, 1, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry(1, globals, on, 1, 0, 0, 0, 0, 0), c.set_up) << c.name;
        EXPECT_EQ(c.entry(4, globals, on, 1, item, 0, 0, 0, 0), c.hit) << c.name;
        // The copy is taken after selectors 1 and 4, which may write to the record, so the
        // comparison covers selector 2 alone.
        const PF_PREFERENCES_TYPE before = *general();
        EXPECT_EQ(c.entry(2, globals, on, 1, item, 0, 0, 0, 0), 5) << c.name << ": other selectors are not handled";
        EXPECT_EQ(std::memcmp(&before, general(), sizeof before), 0) << c.name;
    }
}

// The user's ways through the Preferences dialog: a panel picked and a button clicked, then the
// dialog ended by a key; every record is looked up afresh afterwards, as readers do.
TEST_F(PreferenceFilters, CancelPutsBackWhatThePanelsChangedOrMadeAndOkKeepsIt) {
    pdc_preferences_dialog_install();
    const auto run = [](int32_t format, int16_t item, void (*end)()) {
        auto* dialog = new pdc_preferences_dialog_class;
        ASSERT_NE(dialog->preferences_dialog_init_e(nullptr, nullptr, true, -1, nullptr, 0), -1);
        dialog->filters_list(0, 0, FLT_FILTER_KIND_PREFERENCES, format);
        ASSERT_NE(dialog->filter_panel_get_f(), nullptr);
        click(dialog->filter_panel_get_f(), item);
        // The key is sent before the modal loop is entered, since modal_handle_f does not return
        // to this code until the dialog has ended.
        end();
        const int32_t id = dialog->id_get_f();
        dialog->modal_handle_f();
        // The dialog may already be gone, so its id was saved earlier and the pointer is only
        // compared, not followed, until the lookup shows that the window still exists.
        if (vw_view_window_obj_get_f(id) == dialog) dialog->dispose();
    };
    const auto names_shown = [](int32_t id) {
        return dtv_data_variable_char_get_f(pf_preferences_hndl_get_f(PFF_FORMAT_JOINT_NAMES), id, 1);
    };
    run(PFF_FORMAT_UNITS, 2, escape_key);
    EXPECT_EQ(pf_preferences_units_get_f(), 1.0) << "Feet cancelled";
    // No joint names record exists yet, so Cancel has to remove the one the panel makes, not just
    // restore a value.
    run(PFF_FORMAT_JOINT_NAMES, 2, escape_key);
    EXPECT_EQ(pf_preferences_hndl_get_f(PFF_FORMAT_JOINT_NAMES), nullptr) << "the record the panel made went again";
    run(PFF_FORMAT_JOINT_NAMES, 2, return_key);
    EXPECT_EQ(names_shown(2), 0) << "OK keeps the record made and its change";
    // Id 2 holds 0 from the run before, so this click turns it to 1 and Cancel must bring back 0.
    run(PFF_FORMAT_JOINT_NAMES, 2, escape_key);
    EXPECT_EQ(names_shown(2), 0) << "opened a second time, Cancel puts the record back as it was";
    // A damaged file whose general record is missing: the panels change nothing and Cancel is quiet.
    DT_DATA_HNDL general_record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    dt_data_element_data_hndl_delete(directory(), general_record);
    run(PFF_FORMAT_UNITS, 2, escape_key);
    run(PFF_FORMAT_WINDOWS, 1, return_key);
    // Even the run ended with OK must not create the general record again, and the units getter
    // still answers 1.0 without it.
    EXPECT_EQ(pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES), nullptr);
    EXPECT_EQ(pf_preferences_units_get_f(), 1.0);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
