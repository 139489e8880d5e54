// A small figure standing in for the human skeleton, found the way the program finds the human
// figure: as the open document of the human skeleton file in the built-in folder beside the
// application. While the object lives the application identifier points into a private folder;
// the document owns the figure and is closed, and the folder removed, with the object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton_file.h"
#include "support/temporary_folder.h"

// Points the application identifier into the folder, as if the program stood there; the path
// of the built-in folder there (which need not exist).
inline std::string application_folder_set(const std::string& folder) {
    int16_t volume = 0;
    int32_t directory = 0;
    EXPECT_EQ(hf_path_to_folder(folder, volume, directory), 0);
    const DIR_DIRECTORY_IDENTIFIER_TYPE app_folder{volume, directory};
    dir_directory_child_file_identifier_get_f(&app_folder, "zelvatrope", &en_application_file_identifier);
    char name[256] = {};
    st_string_get_f(name, HMS_STRING_FOLDER);
    return folder + "/" + name;
}

class HumanStandIn {
public:
    // The private application folder with an empty built-in folder: no human skeleton yet.
    HumanStandIn() {
        folder_ = test_temporary_folder_make("zv-human");
        if (folder_.empty()) {
            ADD_FAILURE() << "no private folder";
            return;
        }
        application_ = en_application_file_identifier;
        built_in_ = application_folder_set(folder_);
        std::filesystem::create_directories(built_in_);
    }
    ~HumanStandIn() {
        remove();
        en_application_file_identifier = application_;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    HumanStandIn(const HumanStandIn&) = delete;
    HumanStandIn& operator=(const HumanStandIn&) = delete;

    // Makes the figure the human skeleton: saved as the human skeleton file and held by that
    // file's open document, which owns the figure from now on.
    void install(SK_SKELETON_HNDL figure) {
        sdc_skeleton_document_initialize();
        figure_ = figure;
        document_ = dc_document_allocate_f(DC_KIND_SKELETON);
        ASSERT_GE(document_, 0);
        sdc_skeleton_document_skeleton_set(document_, figure);
        FM_FILE_IDENTIFIER_TYPE file{};
        ASSERT_TRUE(hms_human_skeleton_file_identifier_get_f(&file));
        ASSERT_FALSE(dc_document_save_as_file_e(document_, &file));
        ASSERT_EQ(hms_human_skeleton_get_f(), figure);
    }
    // Closes the human skeleton's document (unless the program closed it already) and removes
    // the files of the built-in folder: no human skeleton is left.
    void remove() {
        if (document_ < 0) return;
        if (sdc_skeleton_document_skeleton_get_f(document_) == figure_) dc_document_dispose_f(document_, false);
        document_ = -1;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(built_in_, ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
    // Saves a placeholder figure of `joints` joints as the file of that name in the built-in
    // folder; the file.
    FM_FILE_IDENTIFIER_TYPE figure_save(const char* name, int16_t joints) {
        FM_FILE_IDENTIFIER_TYPE file{};
        SK_SKELETON_HNDL figure = sk_skeleton_unlinked_create_f(joints);
        EXPECT_TRUE(figure);
        EXPECT_TRUE(hms_human_skeleton_file_identifier_get_given_name_f(&file, name));
        EXPECT_FALSE(sdc_skeleton_file_save_e(figure, &file));
        sk_skeleton_hndl_dispose(figure);
        return file;
    }

private:
    std::string folder_;
    std::string built_in_;
    FM_FILE_IDENTIFIER_TYPE application_{};
    SK_SKELETON_HNDL figure_{};
    int32_t document_ = -1;
};
