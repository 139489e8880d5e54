// The menu sweep with the file browser in front, without and with an HTML page in its preview.
#include "app/menu_sweep/menu_sweep.h"
#include "file_browser/file_browser_panel.h"
#include "file_browser/file_browser_window.h"

namespace {

// The file browser in front, showing a folder of the sweep's with the file selected.
void file_browser_open(MenuSweep& s, const char* name, const std::string& bytes) {
    const std::filesystem::path folder = s.path_in("browse");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name) << bytes;
    ASSERT_NO_FATAL_FAILURE(s.choose("File Browser"));
    auto* browser = dynamic_cast<fbw_file_browser_window_class*>(
        vw_view_window_obj_get_f(vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_FILE_BROWSER, -2, 1, -1)));
    ASSERT_NE(browser, nullptr);
    const FM_FILE_IDENTIFIER_TYPE shown = s.file_in("browse");
    ASSERT_TRUE(browser->open_f(&shown));
    FM_FILE_IDENTIFIER_TYPE file = s.file_in(name);
    int16_t volume = 0;
    int32_t directory = 0;
    ASSERT_EQ(hf_path_to_folder(folder.string(), volume, directory), 0);
    file.volume_ref_num = volume;
    file.directory_id = directory;
    // The list kinds in turn until one lists the file.
    bool listed = false;
    for (int16_t kind = 1; kind <= 8 && !listed; ++kind) {
        browser->browser_panel_get_f()->kind_item_change(kind);
        listed = browser->file_select_f(&file);
    }
    ASSERT_TRUE(listed) << name;
}

const sweep_window_kind kMenuSweepBrowsersKinds[] = {
    {"file browser", VW_WINDOW_KIND_FILE_BROWSER,
     [](MenuSweep& s) { file_browser_open(s, "notes.txt", "A few words about the steps.\n"); }},
    {"file browser with an HTML page", VW_WINDOW_KIND_FILE_BROWSER,
     [](MenuSweep& s) {
         file_browser_open(s, "page.html", "<html><body><h1>Steps</h1><p>A page of notes.</p></body></html>");
     }},
};

class MenuSweepBrowsers : public MenuSweep {};

TEST_P(MenuSweepBrowsers, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepBrowsers, ::testing::ValuesIn(kMenuSweepBrowsersKinds), sweep_kind_test_name);

} // namespace
