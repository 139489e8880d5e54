/*
 * Drives the preferences dialog over a preferences document and a registry that each test fills by
 * hand, and checks which filters are listed, which row is chosen and what becomes of an edit. The
 * fixture makes a temp folder and the document, and opens a dialog without running it, so that the
 * list tests read rows and buttons directly. The Cancel and OK test instead queues a key and runs
 * the dialog through its command and then through do_f. Filters are registered before the dialog
 * is opened, because opening it fills the list.
 */
#include "import_and_export/preferences_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "view_framework/view_framework_reset.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "external_code_interface/plug_in_files.h"
#include "filter_dialogs/filter_dialogs_fixture.h"
#include "platform/dialog_script.h"

namespace {

constexpr int32_t kPanelOne = fourcc("TPN1");
constexpr int32_t kPanelTwo = fourcc("TPN2");
constexpr int32_t kExportFormat = fourcc("TEXP");

// A preference panel that notes its set-up and, when set up, switches the units over as a user would.
int32_t units_panel(int32_t selector, intptr_t globals, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                    intptr_t) {
    // Calls with another selector leave before the log is written, so one opening of the dialog
    // gives exactly one log line.
    if (selector != 1) return 5;
    test_filters::log().push_back("units panel init");
    DT_DATA_HNDL record =
        dt_data_field_hndl_get_f(fdt_filter_export_file_directory_get_f(globals), DT_DATA_KIND_PREFERENCES);
    // 3.3 differs from the 1.0 the test asserts beforehand, so a kept change and one taken back
    // can be told apart.
    if (record) reinterpret_cast<PF_PREFERENCES_TYPE*>(*record)->units = 3.3;
    return 1;
}

class PreferencesDialog : public FilterDialogsTest, protected TempFolder {
protected:
    // The document kind is installed before a document of that kind is created, and the dialog
    // last, when there are preferences for it to work on.
    void SetUp() override {
        FilterDialogsTest::SetUp();
        folder_make("zv-preferences-dialog"); // files of its own, so that runs side by side never meet
        pf_preferences_document_kind_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
        pdc_preferences_dialog_install();
    }
    // Undoes SetUp from the end: the dialog goes while its document still exists. The pointer is
    // not cleared by dispose, so a test that disposes a dialog itself must open another one, or
    // the same dialog would be disposed twice here.
    void TearDown() override {
        if (dialog_) dialog_->dispose();
        dc_document_dispose_f(preferences_, false);
        pf_preferences_hooks.reset();
        folder_remove();
        FilterDialogsTest::TearDown();
    }
    // A dialog over the preferences listing kind and format, opened but not run.
    pdc_preferences_dialog_class* open(int32_t kind, int32_t format, int32_t select_format = 0, bool only = true,
                                       FM_FILE_IDENTIFIER_TYPE* file = nullptr) {
        dialog_ = new pdc_preferences_dialog_class;
        // -1 is the failure value. The list is filled in a separate step afterwards, from the kind
        // and format the test asks for; 0 for both lists every kind.
        EXPECT_NE(dialog_->preferences_dialog_init_e(nullptr, nullptr, only, -1, file, 0), -1);
        dialog_->filters_list(kind, format, 0, select_format);
        return dialog_;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        ftl_filter_list_class* list = dialog_->format_list_view_get_f();
        for (int32_t row = 0; row < list->row_count_get_f(); ++row) {
            char name[256];
            list->row_string_get(row, name, sizeof name);
            out.push_back(name);
        }
        return out;
    }
    // The default entry does for tests that look only at the list; a test that watches the panel
    // at work passes its own, as the Cancel test does with units_panel.
    static void panel_register(int32_t format, const char* name, exc_entry_type entry = test_filters::entry<2>) {
        flt_filter_format_register_e(FLT_FILTER_KIND_PREFERENCES, format, false, 0, name, entry, kPanelB, 0, nullptr);
    }
    // A file of the test format A in the test's folder.
    FM_FILE_IDENTIFIER_TYPE file_of_format_a() const {
        // The format and its extension are made known before the identifier is handed out, so that
        // walk.tfla can be matched to format A.
        ffr_file_format_add_f(kFormatA, "Test Animation");
        ffr_file_format_extension_set_f(kFormatA, "tfla");
        const std::filesystem::path path = std::filesystem::path(folder_) / "walk.tfla";
        std::ofstream(path) << "0 0 0\n";
        FM_FILE_IDENTIFIER_TYPE file{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
        return file;
    }
    int32_t preferences_ = -1;
    pdc_preferences_dialog_class* dialog_ = nullptr;
};

// Alpha is registered before both panels, so the expected order cannot come from the order of
// registration alone.
TEST_F(PreferencesDialog, EveryKindListsThePanelsFirstOnceAndNeverTheFailedPlugIns) {
    test_filters::register_filter(0, kPanelA, "Alpha");
    panel_register(kPanelOne, "Units");
    panel_register(kPanelTwo, "Windows");
    // This entry has a panel id like the listed ones, so it is its kind that keeps it out of the
    // list.
    flt_filter_format_register_e(FLT_FILTER_KIND_FAILED_PLUG_IN, 0, false, 0, "Broken.so :bad", nullptr, kPanelB, 0,
                                 nullptr);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, kExportFormat, false, 0, "Script", nullptr, kPanelB, 0,
                                 nullptr);
    // The 0 stands where the other filters give a panel: without one there are no options to show,
    // and the filter is left out.
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TNOP"), false, 0, "Plain", nullptr, 0, 0, nullptr);
    open(0, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Units", "Windows", "Alpha Importer", "Script Exporter"}))
        << "the panels head the list; then the kinds in the registry's order; no filter without options";
    EXPECT_EQ(dialog_->list_row_selected_get_f(), 0);
    ASSERT_NE(dialog_->filter_panel_get_f(), nullptr) << "the first panel is shown";
    EXPECT_TRUE(dialog_->child_find_f(DIC_ITEM_OK)->enable_get_f());
    char title[256];
    dialog_->title_get(title);
    // \xc9 is the ellipsis in the Mac Roman character set.
    EXPECT_STREQ(title, "Preferences\xc9") << "titled with command 111's name";
}

TEST_F(PreferencesDialog, AFileSelectsTheFilterOfItsFormat) {
    FM_FILE_IDENTIFIER_TYPE file = file_of_format_a();
    // Beta goes in before Alpha, so taking the first filter registered would be the wrong answer.
    test_filters::register_filter(1, kPanelB, "Beta");
    test_filters::register_filter(0, kPanelA, "Alpha");
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, kFormatA, false, 0, "Alpha out", nullptr, kPanelB, 0, nullptr);

    open(kTestKind, 0, 0, true, &file);
    EXPECT_EQ(dialog_->format_get_f(), kFormatA) << "the animation importer for the file's format";
    dialog_->dispose();

    // With kind 0 both the importer and the exporter of format A are candidates, and the handle
    // compared below tells which one was taken.
    open(0, 0, 0, true, &file);
    EXPECT_EQ(dialog_->filter_format_data_get_f(), flt_filter_format_data_hndl_get_f(kTestKind, kFormatA))
        << "of two kinds with the format, the kind met first in the registry";
    dialog_->dispose();

    FM_FILE_IDENTIFIER_TYPE unknown = file;
    fmi_file_identifier_name_set_f(&unknown, "walk.zva"); // a dance: no filter of the registry reads it
    open(0, 0, 0, true, &unknown);
    EXPECT_EQ(dialog_->list_row_selected_get_f(), -1) << "no filter reads the file: nothing selected";
    EXPECT_FALSE(dialog_->child_find_f(DIC_ITEM_OK)->enable_get_f());
}

TEST_F(PreferencesDialog, FailedPlugInsAreEachListedWithoutAPanel) {
    std::vector<std::filesystem::path> broken;
    for (const char* name : {"zv-Broken One.so", "zv-Broken Two.so"}) {
        broken.push_back(std::filesystem::path(folder_) / name);
        std::ofstream(broken.back()) << "not a library\n";
        FM_FILE_IDENTIFIER_TYPE file{};
        ASSERT_TRUE(fm_file_identifier_path_set_f(&file, broken.back().c_str()));
        // A text file cannot be loaded as a library; the attempt leaves an entry of the failed
        // kind in the registry, and that is what the dialog lists.
        flt_filter_file_register_f(&file);
    }
    open(FLT_FILTER_KIND_FAILED_PLUG_IN, 0, 0, false);
    const std::vector<std::string> listed = names();
    ASSERT_EQ(listed.size(), 2u);
    // rfind from position 0 tests for a prefix. What follows the colon is left open, as the reason
    // depends on the system's loader.
    EXPECT_EQ(listed[0].rfind("zv-Broken One.so :", 0), 0u) << listed[0];
    EXPECT_EQ(listed[1].rfind("zv-Broken Two.so :", 0), 0u) << listed[1];
    EXPECT_EQ(dialog_->child_find_f(FDC_BORDER_ID), nullptr) << "no panel is shown";
    fpc_filter_panel_class* panel = dialog_->filter_panel_get_f();
    // Either no panel object or one without children counts as showing nothing.
    EXPECT_TRUE(!panel || panel->child_count_get_f() == 0);
}

TEST_F(PreferencesDialog, CancelLeavesThePreferencesAsTheyWereAndOkKeepsTheChange) {
    panel_register(kPanelOne, "Units", units_panel);
    // Cancel may put the records back as new ones: the general record is looked up every time.
    const auto units = [] {
        return reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES))->units;
    };
    ASSERT_EQ(units(), 1.0);
    // The key is queued first, because the command does not return until the dialog has closed.
    escape_key();
    EXPECT_EQ(pf_preferences_command_function_dialog(PF_COMMAND_PREFERENCES, 0, -1, 1), 1);
    EXPECT_EQ(test_filters::log(), std::vector<std::string>{"units panel init"}) << "the command opened the dialog";
    EXPECT_EQ(units(), 1.0) << "Cancel took the change back";
    return_key();
    EXPECT_EQ(pdc_preferences_dialog_class::do_f(nullptr, 0, 0, 0, 0, -1, nullptr, 0, nullptr, 1), DIC_ITEM_OK);
    // The panel is set up afresh in this second run and makes the same change, so the 3.3 comes
    // from this run and not from the cancelled one.
    EXPECT_EQ(units(), 3.3) << "OK keeps it";
}

} // namespace
