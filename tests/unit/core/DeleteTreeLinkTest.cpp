// Deletes next to links: the tree scripts/with-link-fixture makes from the
// Unix side (Wine shows a Unix symbolic link as a link inside the Windows
// path). Nothing outside may go, whatever the delete meets. Where the
// system opens a link as a link (Windows), the link itself may go; where it
// opens only the target (Wine), the link must stay.

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/gui/support/TestPaths.h"

#include <cstdlib>
#include <string>

#include "core/DeleteTree.h"

namespace {

std::string fixture() {
    return environmentDirectory("LYRENTA_LINK_FIXTURE");
}

#define REQUIRE_FIXTURE(root)                                                \
    const std::string root = fixture();                                      \
    if (root.empty())                                                        \
        GTEST_SKIP() << "run by the core_link_tests entry, which makes the " \
                        "links";

// Whether the entry itself is there (a link counts, whatever its target).
bool entryExists(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

std::string contentOf(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    char buffer[256];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

void expectOutsideIntact(const std::string& root) {
    EXPECT_EQ(contentOf(root + "\\outside\\f.txt"), "outside f\n");
    EXPECT_EQ(contentOf(root + "\\outside\\g.txt"), "outside g\n");
    EXPECT_EQ(contentOf(root + "\\outside\\odir\\h.txt"), "outside h\n");
}

// A link is either removed as a link or kept, never gone through.
void expectLinkRemovedOrKept(int result, const std::string& link) {
    if (result == EntryRemoved) {
        EXPECT_FALSE(entryExists(link)) << link;
    } else {
        EXPECT_EQ(result, EntryThroughLink) << link;
        EXPECT_TRUE(entryExists(link)) << link;
    }
}

bool makeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

TEST(DeleteThroughLink, OneEntryAtATime) {
    REQUIRE_FIXTURE(root);
    const std::string inside = root + "\\inside";
    // Plain entries of this test's own beside the fixture's links.
    CreateDirectoryA((inside + "\\plain").c_str(), nullptr);
    CreateDirectoryA((inside + "\\plain\\deep").c_str(), nullptr);
    ASSERT_TRUE(makeFile(inside + "\\plain\\a.txt"));
    ASSERT_TRUE(makeFile(inside + "\\plain\\deep\\b.txt"));
    ASSERT_TRUE(makeFile(inside + "\\plain\\ro.txt"));
    ASSERT_TRUE(SetFileAttributesA((inside + "\\plain\\ro.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* path;  // below inside
        EntryKind kind;
        bool isLink;
        int expected;  // for entries that are not links
    } cases[] = {
        {"flink.txt", EntryKind::File, true, 0},
        {"flink.txt", EntryKind::Either, true, 0},
        {"dlink", EntryKind::Folder, true, 0},
        {"sub\\glink", EntryKind::File, true, 0},
        // Below a link: the entry reached lies outside.
        {"dlink\\h.txt", EntryKind::File, false, EntryThroughLink},
        {"plain", EntryKind::File, false, EntryOtherKind},
        {"plain\\a.txt", EntryKind::Folder, false, EntryOtherKind},
        {"plain", EntryKind::Folder, false, EntryNotRemoved},  // not empty
        {"plain\\missing.txt", EntryKind::File, false, EntryMissing},
        {"plain\\a.txt", EntryKind::File, false, EntryRemoved},
        {"plain\\ro.txt", EntryKind::File, false, EntryRemoved},
        {"plain\\deep\\b.txt", EntryKind::Either, false, EntryRemoved},
        {"plain\\deep", EntryKind::Folder, false, EntryRemoved},
        {"plain", EntryKind::Either, false, EntryRemoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = inside + "\\" + c.path;
        const int result = removeEntryBelow(inside, path, c.kind);
        if (c.isLink)
            expectLinkRemovedOrKept(result, path);
        else
            EXPECT_EQ(result, c.expected);
        expectOutsideIntact(root);
    }
    EXPECT_FALSE(entryExists(inside + "\\plain"));
    // Outside the base nothing is checked, so nothing is removed.
    EXPECT_EQ(
        removeEntryBelow(inside, root + "\\outside\\f.txt", EntryKind::File),
        EntryThroughLink);
    // The entry checked against the folder that holds it.
    expectLinkRemovedOrKept(
        removeEntry(inside + "\\flink.txt", EntryKind::File),
        inside + "\\flink.txt");
    expectOutsideIntact(root);
}

// One remover for a run of entries holds the folders on the way between
// them: entries of a held folder, a link met after folders are held, a
// held folder removed once empty, another base.
TEST(DeleteThroughLink, OneRemoverForManyEntries) {
    REQUIRE_FIXTURE(root);
    const std::string inside = root + "\\inside";
    CreateDirectoryA((inside + "\\held").c_str(), nullptr);
    CreateDirectoryA((inside + "\\held\\deep").c_str(), nullptr);
    for (const char* name : {"a.txt", "c.txt", "deep\\b.txt", "deep\\d.txt"})
        ASSERT_TRUE(makeFile(inside + "\\held\\" + name));
    struct Case {
        const char* path;  // below inside
        EntryKind kind;
        bool isLink;
        int expected;  // for entries that are not links
    } cases[] = {
        {"tlink\\h.txt", EntryKind::File, false, EntryThroughLink},
        {"held\\a.txt", EntryKind::File, false, EntryRemoved},
        {"held\\deep\\b.txt", EntryKind::File, false, EntryRemoved},
        {"held\\deep\\missing.txt", EntryKind::File, false, EntryMissing},
        {"HELD\\Deep\\d.txt", EntryKind::File, false, EntryRemoved},
        {"tlink\\h.txt", EntryKind::File, false, EntryThroughLink},
        {"held\\deep", EntryKind::Folder, false, EntryRemoved},
        {"held\\deep\\b.txt", EntryKind::File, false, EntryMissing},
        {"held\\c.txt", EntryKind::Folder, false, EntryOtherKind},
        {"held\\c.txt", EntryKind::File, false, EntryRemoved},
        {"held", EntryKind::Folder, false, EntryRemoved},
        {"tlink", EntryKind::Folder, true, 0},
    };
    EntryRemover remover;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = inside + "\\" + c.path;
        const int result = remover.remove(inside, path, c.kind);
        if (c.isLink)
            expectLinkRemovedOrKept(result, path);
        else
            EXPECT_EQ(result, c.expected);
        expectOutsideIntact(root);
    }
    // A held folder removed is gone at once, not when the remover goes.
    EXPECT_FALSE(entryExists(inside + "\\held"));
    // Another base below the one held before.
    EXPECT_EQ(remover.remove(inside + "\\sub", inside + "\\sub\\deeper\\x.txt",
                             EntryKind::File),
              EntryRemoved);
    EXPECT_EQ(
        remover.remove(inside, inside + "\\sub\\deeper", EntryKind::Folder),
        EntryRemoved);
    EXPECT_FALSE(entryExists(inside + "\\sub\\deeper"));
    EXPECT_EQ(
        remover.remove(inside, root + "\\outside\\f.txt", EntryKind::File),
        EntryThroughLink);
    expectOutsideIntact(root);
}

TEST(DeleteThroughLink, ATreeWithLinksLosesNothingOutside) {
    REQUIRE_FIXTURE(root);
    const std::string inside = root + "\\inside";
    // The top of the tree a link itself: never emptied through it.
    const int top = deleteTree((inside + "\\tlink").c_str(), true);
    EXPECT_TRUE(top == DeleteTreeLinkKept || top == DeleteTreeDone) << top;
    expectOutsideIntact(root);

    const int result = deleteTree(inside.c_str(), true);
    expectOutsideIntact(root);
    // Every plain entry went; what may stay is links and their folders.
    EXPECT_FALSE(entryExists(inside + "\\own.txt"));
    EXPECT_FALSE(entryExists(inside + "\\sub\\deeper"));
    if (result == DeleteTreeDone) {
        EXPECT_FALSE(entryExists(inside));
    } else {
        EXPECT_EQ(result, DeleteTreeLinkKept);
        EXPECT_TRUE(entryExists(inside + "\\flink.txt"));
        EXPECT_TRUE(entryExists(inside + "\\dlink"));
        EXPECT_TRUE(entryExists(inside + "\\sub\\glink"));
        // Stopping at the first entry that stays reports the kept link.
        EXPECT_EQ(deleteTree(inside.c_str(), false), DeleteTreeLinkKept);
    }
    expectOutsideIntact(root);
}

}  // namespace

// A folder held by the remover, swapped for a link between two of its
// entries (scripts/with-link-fixture --swap-on-request): the second entry
// is reached through the link and kept, and what the link leads to stays.
TEST(DeleteThroughHeldFolder, SwappedForALinkLeadsNowhere) {
    const std::string root = fixture();
    if (root.empty())
        GTEST_SKIP() << "run by the core_swap_tests entry, which swaps the "
                        "folder";
    const std::string inside = root + "\\inside";
    ASSERT_TRUE(makeFile(inside + "\\sub\\a.txt"));
    ASSERT_TRUE(makeFile(inside + "\\sub\\h.txt"));
    EntryRemover remover;
    ASSERT_EQ(remover.remove(inside, inside + "\\sub\\a.txt", EntryKind::File),
              EntryRemoved);
    HANDLE request =
        CreateFileA((root + "\\swap-request").c_str(), GENERIC_WRITE, 0,
                    nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(request, INVALID_HANDLE_VALUE);
    CloseHandle(request);
    const DWORD start = GetTickCount();
    while (!entryExists(root + "\\swap-done") && GetTickCount() - start < 10000)
        Sleep(10);
    ASSERT_TRUE(entryExists(root + "\\swap-done"));
    EXPECT_EQ(remover.remove(inside, inside + "\\sub\\h.txt", EntryKind::File),
              EntryThroughLink);
    expectOutsideIntact(root);
    EXPECT_TRUE(entryExists(inside + "\\sub.real\\h.txt"));
}

// An installation right below a drive's root ("R:\\"): the root's own name
// ends in the backslash the names below it begin with, and the check must
// not ask for two (scripts/with-link-fixture maps the drive for the
// core_root_tests entry).
TEST(DeleteAtADrivesRoot, EntriesRightBelowTheRootGo) {
    const char* drive = std::getenv("LYRENTA_EMPTY_DRIVE");
    if (drive == nullptr)
        GTEST_SKIP() << "run by the core_root_tests entry, which maps the "
                        "drive";
    const std::string root = drive;
    ASSERT_TRUE(CreateDirectoryA((root + "sub").c_str(), nullptr));
    for (const char* name : {"a.txt", "sub\\b.txt", "sub\\c.txt"})
        ASSERT_TRUE(makeFile(root + name)) << name;
    EXPECT_EQ(removeEntryBelow(root, root + "a.txt", EntryKind::File),
              EntryRemoved);
    EntryRemover remover;
    EXPECT_EQ(remover.remove(root, root + "sub\\b.txt", EntryKind::File),
              EntryRemoved);
    EXPECT_EQ(remover.remove(root, root + "sub\\c.txt", EntryKind::File),
              EntryRemoved);
    EXPECT_EQ(remover.remove(root, root + "sub", EntryKind::Folder),
              EntryRemoved);
    EXPECT_FALSE(entryExists(root + "a.txt"));
    EXPECT_FALSE(entryExists(root + "sub"));
}
