// One dancer on the built-in human figure: the figure files fixture with the committed built-in
// folder installed, the human skeleton loaded and a dance of one dancer in a new document; and
// the dance document alone for fixtures that set up more around it.
#pragma once

#include <gtest/gtest.h>

#include "dance/dance.h"
#include "documents/document.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/human_skeleton.h"

// A new document holding an empty dance; its id into *document.
inline void dance_document_create(int32_t* document) {
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, document));
    DT_DATA_HNDL dance = dn_dance_create_f(*document);
    ASSERT_TRUE(dance);
    dc_document_data_hndl_set(*document, dance);
}

class HumanDancerFixture : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        human_ = built_in_human_install();
        ASSERT_TRUE(human_);
        ASSERT_NO_FATAL_FAILURE(dance_document_create(&document_));
        dancer_ = dn_dancer_add_f(document_, nullptr);
        ASSERT_TRUE(dancer_);
    }

    SK_SKELETON_HNDL human_ = nullptr;
    int32_t document_ = -1;
    DT_DATA_HNDL dancer_ = nullptr;
};
