/*
 * Checks the PDF writer by its output and the printer calls by their refusals. A PDF goes to a
 * temporary path that carries the process id, is closed, and is then read back with the external
 * pdfinfo tool, which has to be installed for the page checks to pass. The printer test takes
 * whatever destinations the machine has, even none.
 */
#include "host/print/print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/temporary_folder.h"

namespace {

// Gives the text after "field:" with the padding and newline cut off, so "Pages:    2" yields "2".
// The result is empty when the pipe can't be opened or no line starts with the field.
std::string pdf_field(const std::string& path, const std::string& field) {
    FILE* pipe = popen(("pdfinfo '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    std::string value;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        const std::string text(line);
        if (text.rfind(field + ":", 0) != 0) continue;
        value = text.substr(field.size() + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\n ") + 1);
    }
    pclose(pipe);
    return value;
}

TEST(HostPrint, PdfPagesTakeTheirImagesAtTheScaleGiven) {
    const std::string path = test_temporary_path("zv-host-print-") + std::to_string(getpid()) + ".pdf";
    hp_pdf* pdf = hp_pdf_create(path.c_str(), 612, 792);
    ASSERT_TRUE(pdf);
    // At scale 0.5 the 1224 x 1584 pixels cover 612 x 792 points, the page exactly.
    std::vector<uint32_t> pixels(size_t(1224) * 1584, 0xFFFFFFFFu);
    for (int i = 0; i < 1224; ++i) pixels[size_t(800) * 1224 + size_t(i)] = 0xFF000000u;
    const hg_surface page{1224, 1584, 1224 * 4, reinterpret_cast<uint8_t*>(pixels.data())};
    EXPECT_TRUE(hp_pdf_page_add(pdf, &page, 0.5));
    EXPECT_TRUE(hp_pdf_page_add(pdf, &page, 0.5));
    EXPECT_FALSE(hp_pdf_page_add(pdf, &page, 0)) << "no scale";
    EXPECT_FALSE(hp_pdf_page_add(pdf, nullptr, 1));
    EXPECT_TRUE(hp_pdf_close(pdf));
    EXPECT_EQ(pdf_field(path, "Pages"), "2");
    EXPECT_EQ(pdf_field(path, "Page size"), "612 x 792 pts (letter)");
    std::filesystem::remove(path);

    EXPECT_EQ(hp_pdf_create("/nonexistent-folder/x.pdf", 612, 792), nullptr);
    EXPECT_EQ(hp_pdf_create(path.c_str(), 0, 792), nullptr);
    EXPECT_TRUE(hp_pdf_close(nullptr));
}

TEST(HostPrint, DestinationsAreWhatCupsOffersAndAnUnknownOneRefusesAJob) {
    const std::vector<hp_destination> destinations = hp_destinations_get(true);
    for (size_t i = 0; i < destinations.size(); ++i) {
        EXPECT_FALSE(destinations[i].name.empty());
        // Fails only for a default found after index 0; a list without a default passes.
        EXPECT_EQ(destinations[i].is_default, destinations[i].is_default && i == 0) << "the default comes first";
    }
    // Starts at 1, so the zeros expected below prove that the refused call cleared the margins.
    hp_margins margins{1, 1, 1, 1};
    EXPECT_FALSE(hp_destination_margins_get("zelvatrope-no-such-printer", 595, 842, &margins));
    EXPECT_EQ(margins.left, 0);
    EXPECT_EQ(margins.bottom, 0);
    char error[256] = "";
    EXPECT_EQ(hp_print_file("zelvatrope-no-such-printer", "/dev/null", "test", error), 0);
    EXPECT_NE(error[0], 0) << "CUPS says why";
}

} // namespace
