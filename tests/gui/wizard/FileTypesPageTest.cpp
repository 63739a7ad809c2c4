// The file types page inside the real frame: the rows the install options
// offer, the description of the selected row when rows are left out, and
// the mask written back.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"

namespace {

class FileTypesPageTest : public WizardTest {
protected:
    // Puts a setup with these Defaults attributes in place of the sample's
    // (which offers WMA and not SAF).
    void useOptions(const char* defaultsAttributes) {
        options_.reset(new TestSetup);
        ASSERT_TRUE(options_->make(defaultsAttributes));
        options_->putInto(context_);
        startWithStoredLanguage("English");
    }
    void TearDown() override {
        frame_.reset();
        WizardTest::TearDown();
        options_.reset();
    }
    HWND list() const { return pageItem(PageFileTypes, IDC_FILETYPES_LIST); }
    std::string description() const {
        return textOf(pageItem(PageFileTypes, IDC_FILETYPES_DESCRIPTION));
    }

    std::unique_ptr<TestSetup> options_;
};

constexpr char Hint[] = "Select a file type to see what it is.";

TEST_F(FileTypesPageTest, RowsAreTheOnesTheOptionsOffer) {
    struct Case {
        const char* options;  // null: the sample's
        uint32_t mask;
        std::vector<std::string> rows;
    } cases[] = {
        {nullptr,
         0x6F,
         {"[x] MPEG audio (MP3, MP2, MP1)", "[x] Wave sound (WAV)",
          "[ ] Ogg Vorbis (OGG)", "[x] Module files (MOD, XM, IT, S3M, 669)",
          "[x] Audio CD tracks (CDA)", "[ ] Play audio CDs when inserted",
          "[x] Windows Media Audio (WMA, WAX)", "[x] Playlists (PLS, M3U)"}},
        {"wma=\"no\" saf=\"yes\"",
         0x1810,
         {"[ ] MPEG audio (MP3, MP2, MP1)", "[ ] Wave sound (WAV)",
          "[x] Ogg Vorbis (OGG)", "[ ] Module files (MOD, XM, IT, S3M, 669)",
          "[ ] Audio CD tracks (CDA)", "[x] Play audio CDs when inserted",
          "[ ] Playlists (PLS, M3U)", "[x] Secure audio files (SAF)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options != nullptr ? c.options : "sample");
        if (c.options != nullptr) useOptions(c.options);
        choices_.fileTypeMask = c.mask;
        ASSERT_NE(createFrame(), nullptr);
        ASSERT_TRUE(walkTo(PageFileTypes));
        EXPECT_EQ(checkListRows(list()), c.rows);
        EXPECT_EQ(description(), Hint);
        frame_.reset();
    }
}

TEST_F(FileTypesPageTest, DescriptionIsThatOfTheRowAtTheListPosition) {
    struct Case {
        const char* options;
        int position;
        const char* description;
    } cases[] = {
        {"wma=\"yes\"", 6, "Music in Microsoft's Windows Media format."},
        // Without the WMA row, the seventh row is the playlists'.
        {"wma=\"no\"", 6, "Lists of songs and of internet radio stations."},
        {"wma=\"no\"", 0,
         "The most common format for music on computers and on the "
         "internet."},
        // A click into the empty area leaves no row selected.
        {"wma=\"no\"", -1, Hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + std::to_string(c.position));
        useOptions(c.options);
        ASSERT_NE(createFrame(), nullptr);
        ASSERT_TRUE(walkTo(PageFileTypes));
        selectRow(list(), 3);
        selectRow(list(), c.position);
        EXPECT_EQ(description(), c.description);
        frame_.reset();
    }
}

TEST_F(FileTypesPageTest, LeavingReplacesTheWholeMask) {
    // SAF is not offered: its bit goes, whatever the record held.
    choices_.fileTypeMask = DefaultFileTypeMask | FileTypeSaf;
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageFileTypes));
    const int rows = int(checkListRows(list()).size());
    for (int row = 0; row < rows; ++row) tickRow(list(), row, row == 2);
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(choices_.fileTypeMask, uint32_t(FileTypeOgg));  // 0x1000

    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    EXPECT_EQ(checkListRows(list())[2], "[x] Ogg Vorbis (OGG)");
    tickRow(list(), 2, false);
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(choices_.fileTypeMask, 0u);
}

}  // namespace
