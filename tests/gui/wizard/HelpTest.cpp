// Help: the online address of a language that has one, otherwise a help
// copy in the temporary directory that goes when the frame is activated
// again; and deleteTree, which removes that copy.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "tests/gui/wizard/WizardFixture.h"
#include "core/DeleteTree.h"
#include "core/RandomNumbers.h"

namespace {

using HelpTest = WizardTest;

TEST_F(HelpTest, GermanOpensTheOnlineHelpAddress) {
    startWithStoredLanguage("Deutsch");
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(click(IDC_FRAME_HELP));
    ASSERT_EQ(shell_->executed.size(), 1u);
    EXPECT_EQ(shell_->executed[0].verb, "open");
    EXPECT_EQ(shell_->executed[0].file,
              "http://www.lyrenta.example/de/hilfe/installation.htm");
    EXPECT_EQ(shell_->executed[0].parameters, "");
    EXPECT_TRUE(frame_->helpDirectory().empty());
}

TEST_F(HelpTest, EnglishMakesAHelpCopyThatGoesOnTheNextActivation) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(click(IDC_FRAME_HELP));
    ASSERT_EQ(shell_->executed.size(), 1u);
    const std::string directory = frame_->helpDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(shell_->executed[0].verb, "open");
    EXPECT_EQ(shell_->executed[0].file, directory + "help\\01.htm");

    // <temp>lyi and five lower-case hexadecimal digits.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string name = directory.substr(std::string(temp).size());
    ASSERT_EQ(name.size(), 9u) << name;
    EXPECT_EQ(name.substr(0, 3), "lyi");
    EXPECT_EQ(name.substr(3, 5).find_first_not_of("0123456789abcdef"),
              std::string::npos);
    EXPECT_EQ(name.back(), '\\');

    EXPECT_EQ(readWholeFile(directory + "help\\01.htm"),
              sampleFile("/files/help_en/01.htm"));
    EXPECT_EQ(readWholeFile(directory + "help\\00.htm"),
              catalogText(setup_->catalog.get(), KeyHtmlHelp));
    EXPECT_EQ(readWholeFile(directory + "images\\doclogo.jpg"),
              sampleFile("/files/images/doclogo.jpg"));

    // A second press makes a fresh copy; the last one is remembered.
    ASSERT_TRUE(click(IDC_FRAME_HELP));
    const std::string second = frame_->helpDirectory();
    EXPECT_NE(second, directory);
    EXPECT_TRUE(fileExists(second + "help\\01.htm"));

    SendMessageA(frame(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(directoryExists(second));
    EXPECT_TRUE(frame_->helpDirectory().empty());
    deleteTree(directory.c_str(), true);
}

TEST_F(HelpTest, DeactivationKeepsTheCopy) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(click(IDC_FRAME_HELP));
    const std::string directory = frame_->helpDirectory();
    SendMessageA(frame(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(directoryExists(directory));
    SendMessageA(frame(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_FALSE(directoryExists(directory));
}

// The numbers the help copy's names are drawn from, as the test chooses
// them; the last one repeats.
class ScriptedNumbers : public RandomNumbers {
public:
    explicit ScriptedNumbers(std::vector<uint32_t> numbers)
        : numbers_(std::move(numbers)) {}
    uint32_t next() override {
        ++drawn;
        return numbers_[std::min(drawn, numbers_.size()) - 1];
    }
    size_t drawn = 0;

private:
    std::vector<uint32_t> numbers_;
};

bool writeFile(const std::string& path, const char* text);

// A folder that exists under a drawn name belongs to someone else: the copy
// goes into the next free name, and the frame's later clean-up deletes only
// the copy. When every attempt finds a folder, there is no copy and no help.
TEST_F(HelpTest, AnExistingFolderIsNeverTakenOver) {
    ScratchDirectory scratch("helpcopy-taken");
    const std::string taken = scratch.path() + "\\lyiabcde";
    ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
    ASSERT_TRUE(writeFile(taken + "\\mine.txt", "not the setup's"));
    folders_->temporary = scratch.path();
    ASSERT_NE(createFrame(), nullptr);
    {
        // The high bits are not part of the name.
        ScriptedNumbers numbers({0xABCDE, 0x7FFABCDE, 0x42});
        context_.numbers = &numbers;
        ASSERT_TRUE(click(IDC_FRAME_HELP));
        EXPECT_EQ(numbers.drawn, 3u);
    }
    const std::string copy = frame_->helpDirectory();
    EXPECT_EQ(copy, scratch.path() + "\\lyi00042\\");
    EXPECT_TRUE(fileExists(copy + "help\\01.htm"));
    EXPECT_FALSE(directoryExists(taken + "\\help"));

    SendMessageA(frame(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(directoryExists(copy));
    EXPECT_EQ(readWholeFile(taken + "\\mine.txt"), "not the setup's");

    shell_->executed.clear();
    {
        ScriptedNumbers numbers({0xABCDE});
        context_.numbers = &numbers;
        ASSERT_TRUE(click(IDC_FRAME_HELP));
        EXPECT_EQ(numbers.drawn, 16u) << "a few names are tried, then none";
    }
    context_.numbers = &numbers_;
    EXPECT_TRUE(frame_->helpDirectory().empty());
    EXPECT_TRUE(shell_->executed.empty());
    EXPECT_EQ(readWholeFile(taken + "\\mine.txt"), "not the setup's");
    EXPECT_FALSE(directoryExists(taken + "\\help"));
}

bool writeFile(const std::string& path, const char* text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
    CloseHandle(file);
    return true;
}

// root\a.txt, root\one\b.txt, root\one\deeper\c.txt, root\two (empty).
void makeTree(const std::string& root) {
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\one").c_str(), nullptr);
    CreateDirectoryA((root + "\\one\\deeper").c_str(), nullptr);
    CreateDirectoryA((root + "\\two").c_str(), nullptr);
    writeFile(root + "\\a.txt", "a");
    writeFile(root + "\\one\\b.txt", "b");
    writeFile(root + "\\one\\deeper\\c.txt", "c");
}

TEST(DeleteTree, RemovesATreeTwoLevelsDeep) {
    ScratchDirectory scratch("deletetree");
    for (const char* suffix : {"", "\\"}) {
        const std::string root = scratch.path() + "\\tree";
        makeTree(root);
        ASSERT_TRUE(fileExists(root + "\\one\\deeper\\c.txt"));
        EXPECT_EQ(deleteTree((root + suffix).c_str(), false), DeleteTreeDone);
        EXPECT_FALSE(directoryExists(root)) << suffix;
    }
    EXPECT_EQ(deleteTree((scratch.path() + "\\missing").c_str(), true),
              DeleteTreeCannotList);
    // An empty path names no directory; listing it would empty the current
    // one.
    EXPECT_EQ(deleteTree("", true), DeleteTreeCannotList);
    EXPECT_EQ(deleteTree(nullptr, true), DeleteTreeCannotList);
}

TEST(DeleteTree, ALockedFileStopsTheWalkUnlessContinuing) {
    ScratchDirectory scratch("deletetree-locked");
    const std::string root = scratch.path() + "\\tree";
    for (bool continueOnError : {false, true}) {
        SCOPED_TRACE(continueOnError ? "continue" : "stop");
        makeTree(root);
        // Open without sharing deletion: the file cannot be deleted.
        HANDLE locked =
            CreateFileA((root + "\\one\\b.txt").c_str(), GENERIC_READ,
                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(locked, INVALID_HANDLE_VALUE);
        int result = deleteTree(root.c_str(), continueOnError);
        CloseHandle(locked);
        if (continueOnError) {
            // Everything else went; the directories above the file stay.
            EXPECT_EQ(result, DeleteTreeDirectoryFailed);
            EXPECT_FALSE(fileExists(root + "\\a.txt"));
            EXPECT_FALSE(directoryExists(root + "\\one\\deeper"));
            EXPECT_FALSE(directoryExists(root + "\\two"));
        } else {
            EXPECT_EQ(result, DeleteTreeFileFailed);
        }
        EXPECT_TRUE(fileExists(root + "\\one\\b.txt"));
        EXPECT_EQ(deleteTree(root.c_str(), false), DeleteTreeDone);
    }
}

}  // namespace
