// Dances to print and what printing leaves: dancers with location, height and turn keys and
// notes, pages drawn into a memory port, and poppler's account of a PDF file.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"
#include "ub_unit_body/body.h"
#include "gen/fraction.h"
#include "windows_layer_fixture.h"
#include "platform/graphics_manager.h"
#include "printing/dance_print.h"
#include "quaternion/matrix_stack.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_values.h"

class PrintingTest : public WindowsLayerTest {
protected:
    void SetUp() override {
        WindowsLayerTest::SetUp();
        // The figures, their skeleton services and projection, as start-up prepares them; the
        // built-in figures stand beside the program, in the resources folder.
        um_initialize();
        fr_fraction_math_init_e();
        sdc_skeleton_document_initialize();
        ASSERT_FALSE(bd_body_initialize()); // the outline the score's bodies are drawn in
        application_ = program_beside_resources_set();
    }
    void TearDown() override {
        WindowsLayerTest::TearDown();
        bd_body_free();
        en_application_file_identifier = application_;
        sk_skeleton_services.reset();
    }
    FM_FILE_IDENTIFIER_TYPE application_{};
    // A dance of `dancers` dancers whose last frame is last_frame: each walks a square with
    // location keys every 10 frames (the last key at last_frame - 1), and has a note on frame 1.
    int32_t dance_make(int32_t dancers, int32_t last_frame) {
        int32_t dance = DC_NO_DOCUMENT;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
        dn_dance_number_of_frames_set(dance, last_frame + 10);
        for (int32_t d = 0; d < dancers; ++d) {
            DT_DATA_HNDL dancer = dn_dancer_add_f(dance, nullptr);
            EXPECT_TRUE(dancer);
            if (!dancer) break;
            for (int32_t f = 0; f < last_frame; f += 10) walk_key(dancer, d, f);
            walk_key(dancer, d, last_frame - 1);
            for (int32_t f = 0; f < last_frame; f += 5) pose_key(dancer, d, f);
            EXPECT_FALSE(drf_dancer_frame_note_set_e(dancer, 0, "Turn and bow", 1, 0));
        }
        EXPECT_EQ(dn_dance_last_frame_get_f(dance), last_frame);
        return dance;
    }
    static void walk_key(DT_DATA_HNDL dancer, int32_t d, int32_t f) {
        const float corner[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        const int32_t c = (f / 10 + d) % 4;
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, f, corner[c][0] + 0.3f * float(d), corner[c][1], 0));
    }

    // A body key swinging the arms and legs by the frame.
    static void pose_key(DT_DATA_HNDL dancer, int32_t d, int32_t f) {
        DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton);
        ASSERT_TRUE(pose);
        const char* limbs[4] = {"Right Thigh", "Left Thigh", "Right Upper Arm", "Left Upper Arm"};
        const float swing = 0.5f * std::sin(0.6f * float(f / 5 + d));
        for (int i = 0; i < 4; ++i) {
            uq_quaternion q{};
            uq_rotatez(&q, (i % 2 ? -swing : swing) * (i < 2 ? 1.0f : 2.0f));
            sjv_joint_orientation_set(pose, skj_joint_id_get_by_name_f(skeleton, limbs[i]), &q);
        }
        EXPECT_FALSE(ky_key_frame_angles_assume_e(dancer, f, 0, pose, nullptr));
        sjv_joints_values_dispose(pose);
    }

    // A white page of the size drawn into by draw() with a port of its own made current.
    template <class F>
    static std::vector<uint32_t> page_draw(int32_t width, int32_t height, F draw) {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
        const hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(pixels.data())};
        hg_port* port = hg_port_create(&surface, 0, 0);
        hg_port* kept = hg_current_port_get();
        hg_current_port_set(port);
        const gm_2d_rect_type all{0, 0, int16_t(height), int16_t(width)};
        gm_clip_push_set(&all);
        draw();
        gm_clip_pop();
        hg_current_port_set(kept);
        hg_port_dispose(port);
        return pixels;
    }
    static int dark_count(const std::vector<uint32_t>& pixels, int32_t width, const gm_2d_rect_type& r) {
        int dark = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                dark += (pixels[size_t(v) * size_t(width) + size_t(h)] & 0xFF) < 0x80;
        return dark;
    }

    // pdfinfo's "Pages" and "Page size" lines of the file; empty when it cannot read it.
    static std::string pdfinfo(const std::string& path, const char* field) {
        const std::string command = "pdfinfo '" + path + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        std::string value;
        char line[512];
        const std::string key = std::string(field) + ":";
        while (fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (text.rfind(key, 0) != 0) continue;
            value = text.substr(key.size());
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\n ") + 1);
        }
        pclose(pipe);
        return value;
    }
};
