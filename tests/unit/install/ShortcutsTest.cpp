// Shortcuts through the shell's real link object under Wine, read back
// through the same object: which links each mask writes, their targets and
// descriptions, and the internet links beside them.

#include "install/Shortcuts.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ComPtr.h"
#include "settings/InstallOptions.h"
#include "tests/unit/install/InstallTestKit.h"

namespace {

// Field values are copied into strings, so they can be compared after the link object is gone.
// While loaded is false the other fields are empty and say nothing about the link.
struct LinkContent {
    bool loaded = false;
    std::string target;
    std::string description;
    std::string workingFolder;
};

// Loads the file into a fresh shell link object through IPersistFile and copies out three of its
// fields. If creation, path conversion or loading fails, the result is the default content with
// loaded false, so callers test that flag before they compare strings.
LinkContent readLink(const std::string& path) {
    LinkContent content;
    CoInitialize(nullptr);
    {
        // The inner scope ends both smart pointers before CoUninitialize runs; interface pointers
        // must not be released after COM has been closed on the thread.
        ComPtr<IShellLinkA> link;
        ComPtr<IPersistFile> file;
        WCHAR wide[MAX_PATH];
        // The chain stops at the first failure, so link is not used unless it was created, and
        // Load does not see an unfilled buffer. MultiByteToWideChar returns 0 when the path and
        // its NUL need more than MAX_PATH characters, which ends the chain as well.
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr,
                                       CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                       link.putVoid())) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.putVoid())) &&
            MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) &&
            SUCCEEDED(file->Load(wide, STGM_READ))) {
            char text[MAX_PATH * 2] = "";
            // SLGP_RAWPATH asks for the path as stored, with environment variables unexpanded. The
            // results of the three reads are not checked; text is empty before each one instead,
            // so a read that fails without writing yields an empty string and not the previous
            // field's text.
            link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
            content.target = text;
            text[0] = '\0';
            link->GetDescription(text, sizeof text);
            content.description = text;
            text[0] = '\0';
            link->GetWorkingDirectory(text, sizeof text);
            content.workingFolder = text;
            content.loaded = true;
        }
    }
    CoUninitialize();
    return content;
}

// Makes the comparison independent of the order in which filesBelow lists files. std::sort
// compares bytes, and a space (0x20) precedes a dot (0x2E), so "Lyrenta Readme Info.lnk" comes
// before "Lyrenta.lnk". Expected lists have to be written in that order.
std::vector<std::string> sortedFiles(const std::string& directory) {
    std::vector<std::string> files = filesBelow(directory);
    std::sort(files.begin(), files.end());
    return files;
}

// Declares one internet link. Its filename is expected in the start menu group and on the desktop,
// and its category and href have to turn up again inside the .url file.
constexpr char OptionsWithLink[] =
    "<InstallOptions name=\"test\"><Defaults/>"
    "<InstallLink filename=\"Nuvex Music.url\" href=\"music.example/\" "
    "category=\"nuvex\"/></InstallOptions>";

// create() runs the whole shortcut stage for one mask; expectLink() then reads a single link back
// and compares it with installDir.
class ShortcutsTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the set-up here would go on with a half-prepared fixture.
        if (HasFatalFailure()) return;
        installDir = path("Program Files\\Lyrenta");
        // sizeof counts the literal's closing NUL; subtracting 1 hands over the XML text alone.
        options.reset(new InstallOptions(
            reinterpret_cast<const uint8_t*>(OptionsWithLink),
            sizeof OptionsWithLink - 1));
        ASSERT_TRUE(options->hasDocument());
    }

    // ShortcutChoices is filled with bare pointers into the fixture and to handedIn. That is why
    // handedIn is a named local: it has to live until createShortcuts returns.
    void create(uint32_t mask) {
        ShortcutChoices choices;
        choices.installDir = installDir.c_str();
        choices.shortcutMask = mask;
        choices.catalog = catalog.get();
        choices.options = options.get();
        const InstallServices handedIn = services();
        choices.services = &handedIn;
        createShortcuts(choices);
    }

    // The target is given relative to installDir: "readme.htm" is expected as installDir plus
    // "\readme.htm". The ASSERT on loaded leaves only this helper, so the calling test goes on to
    // its next link after one that cannot be read.
    void expectLink(const std::string& link, const std::string& target,
                    const std::string& description) {
        LinkContent content = readLink(link);
        ASSERT_TRUE(content.loaded) << link;
        EXPECT_EQ(installDir + "\\" + target, content.target) << link;
        EXPECT_EQ(description, content.description) << link;
        // Every link starts its program in the installation folder.
        EXPECT_EQ(installDir, content.workingFolder) << link;
    }

    std::string group() { return folders().startMenu + "\\Programs\\Lyrenta"; }

    EnglishCatalog catalog;
    std::unique_ptr<InstallOptions> options;
    std::string installDir;
};

TEST_F(ShortcutsTest, DefaultMaskWritesTheGroupAndTheDesktop) {
    // 0x3 joins the start menu group, which 0x1 selects in later tests, with the desktop. The
    // Quick Launch bit 0x4 is not set, hence the empty appData folder further down.
    create(0x3);

    const std::vector<std::string> groupFiles = {"Lyrenta Commandline.lnk",
                                                 "Lyrenta Hotkeys.lnk",
                                                 "Lyrenta License.lnk",
                                                 "Lyrenta Readme Info.lnk",
                                                 "Lyrenta.lnk",
                                                 "Nuvex Music.url",
                                                 "Uninstall Lyrenta.lnk",
                                                 "What's New in Lyrenta.lnk"};
    // Comparing the complete list also catches surplus files: seven shell links and one .url
    // belong here.
    EXPECT_EQ(groupFiles, sortedFiles(group()));
    expectLink(group() + "\\Lyrenta.lnk", "Lyrenta.exe", "Start Lyrenta");
    expectLink(group() + "\\Lyrenta Readme Info.lnk", "readme.htm",
               "Lyrenta Readme Info");
    expectLink(group() + "\\What's New in Lyrenta.lnk", "whatsnew.htm",
               "What's New in Lyrenta");
    expectLink(group() + "\\Lyrenta License.lnk", "license.txt",
               "Lyrenta License");
    expectLink(group() + "\\Lyrenta Hotkeys.lnk", "hotkeys.htm",
               "Lyrenta Hotkeys");
    expectLink(group() + "\\Lyrenta Commandline.lnk", "cmndline.htm",
               "Lyrenta Commandline");
    expectLink(group() + "\\Uninstall Lyrenta.lnk", "uninstall.exe",
               "Uninstall Lyrenta");

    // The preprocessor would split the macro's arguments at the comma inside the braces, so the
    // vector stands in parentheses of its own.
    EXPECT_EQ(
        (std::vector<std::string>{"Nuvex Music.url", "Start Lyrenta.lnk"}),
        sortedFiles(folders().desktop));
    expectLink(folders().desktop + "\\Start Lyrenta.lnk", "Lyrenta.exe",
               "Start Lyrenta");
    // Only part of the text is matched. The category and the address come from OptionsWithLink;
    // whatever stands before redirect.php3 is left open.
    std::string url = readFileBytes(folders().desktop + "\\Nuvex Music.url");
    EXPECT_NE(std::string::npos,
              url.find("redirect.php3?category=nuvex&url=music.example/"))
        << url;
    EXPECT_TRUE(filesBelow(folders().appData).empty());
    EXPECT_TRUE(boxes().boxes.empty());
}

TEST_F(ShortcutsTest, ReinstallationReplacesEveryLink) {
    // SHCreateDirectoryExA also creates missing parent folders. It reports ERROR_ALREADY_EXISTS
    // for a folder that is there, so the check shows as well that the group is new.
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, group().c_str(), nullptr));
    // The shell cannot load this text as a link, so if it survived the installation, readLink
    // would return with loaded false.
    ASSERT_TRUE(writeFileBytes(group() + "\\Lyrenta.lnk", "not a link"));
    create(0x1);
    expectLink(group() + "\\Lyrenta.lnk", "Lyrenta.exe", "Start Lyrenta");
    // Eight files, as many as without an earlier one: the old file was replaced under its own name
    // and not joined by a second.
    EXPECT_EQ(8u, filesBelow(group()).size());
    EXPECT_TRUE(boxes().boxes.empty());
}

TEST_F(ShortcutsTest, QuickLaunchOnlyWhereItsFolderExists) {
    // With the Quick Launch folder absent, the call has to leave no file behind and show no
    // message box.
    create(0x4);
    EXPECT_TRUE(filesBelow(folders().appData).empty());
    EXPECT_TRUE(boxes().boxes.empty());

    const std::string quickLaunch =
        folders().appData + "\\Microsoft\\Internet Explorer\\Quick Launch";
    ASSERT_EQ(ERROR_SUCCESS,
              SHCreateDirectoryExA(nullptr, quickLaunch.c_str(), nullptr));
    create(0x4);
    // Quick Launch gets the program link but not the internet link that the desktop receives. The
    // file name equals the desktop link's, while the description differs: "Media Player" instead
    // of "Start Lyrenta".
    EXPECT_EQ(std::vector<std::string>{"Start Lyrenta.lnk"},
              sortedFiles(quickLaunch));
    expectLink(quickLaunch + "\\Start Lyrenta.lnk", "Lyrenta.exe",
               "Media Player");
    EXPECT_TRUE(filesBelow(folders().startMenu).empty());
    EXPECT_TRUE(filesBelow(folders().desktop).empty());
}

TEST_F(ShortcutsTest, MaskZeroLooksUpNoFolder) {
    create(0);
    // Tests that the work itself is skipped, not just that no file results: with no bit set, not
    // even a folder's location may be asked for.
    EXPECT_TRUE(folders().lookedUp.empty());
    EXPECT_TRUE(filesBelow(scratch().path()).empty());
}

TEST_F(ShortcutsTest, GroupThatCannotBeCreatedIsReportedOnce) {
    // A file where the group's parent folder would be.
    ASSERT_TRUE(writeFileBytes(folders().startMenu + "\\Programs", "file"));
    // The group cannot be made because "Programs" is a file. Eight entries would have gone into
    // it, yet one box is expected: the failure is told for the group and not again for each link.
    create(0x1);
    // ASSERT, because boxes[0] is read next and would be out of range in an empty list.
    ASSERT_EQ(1u, boxes().boxes.size());
    EXPECT_EQ("There was an error creating start menu group",
              boxes().boxes[0].text);
    // The mask keeps just the icon bits of the type, so this check says nothing about the buttons.
    EXPECT_EQ(UINT(MB_ICONWARNING), boxes().boxes[0].type & MB_ICONMASK);
}

// createShortcut is given no working folder, so it has to derive one from the target: "with
// space\Lyrenta.exe" must give "with space". The test does not create the target file either.
TEST_F(ShortcutsTest, SingleLinkRecordsTargetAndDescription) {
    const std::string link = path("one.lnk");
    const std::string target = path("with space\\Lyrenta.exe");
    EXPECT_TRUE(
        SUCCEEDED(createShortcut(target.c_str(), link.c_str(), "A description",
                                 catalog.get(), boxes())));
    LinkContent content = readLink(link);
    ASSERT_TRUE(content.loaded);
    EXPECT_EQ(target, content.target);
    EXPECT_EQ("A description", content.description);
    EXPECT_EQ(path("with space"), content.workingFolder);
    // A link path the shell cannot save to fails without a box.
    EXPECT_TRUE(
        FAILED(createShortcut(target.c_str(), path("missing\\two.lnk").c_str(),
                              "x", catalog.get(), boxes())));
    // Covers both calls above, the successful one and the failed one.
    EXPECT_TRUE(boxes().boxes.empty());
}

// A link object that refuses a target and a description; everything else
// (the file interface that saves it included) is a real link object's.
class RefusingLink : public IShellLinkA {
public:
    explicit RefusingLink(IShellLinkA* real) : real_(real) {}
    // Requests for the link interface are answered with the wrapper, so the refusals stay in
    // force. Other interfaces, IPersistFile among them, come from the real object; saving
    // therefore writes the real object's state, which the refused target and description never
    // reached. The wrapper's own count is fixed, so handing it out needs no AddRef.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IShellLinkA)) {
            *out = static_cast<IShellLinkA*>(this);
            return S_OK;
        }
        return real_->QueryInterface(id, out);
    }
    // Lives on the test's stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // A fixed count means that Release does not delete the object, which would be fatal for one on
    // the stack.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Fails without forwarding, so the real object never learns the target; SetDescription does
    // the same with the description.
    HRESULT STDMETHODCALLTYPE SetPath(LPCSTR) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR) override { return E_FAIL; }
    // IShellLinkA is purely abstract, so each method needs a body before the class can be
    // instantiated. From here on they hand arguments and result straight through to real_.
    HRESULT STDMETHODCALLTYPE GetPath(LPSTR file, int size,
                                      WIN32_FIND_DATAA* data,
                                      DWORD flags) override {
        return real_->GetPath(file, size, data, flags);
    }
    HRESULT STDMETHODCALLTYPE GetIDList(LPITEMIDLIST* list) override {
        return real_->GetIDList(list);
    }
    HRESULT STDMETHODCALLTYPE SetIDList(LPCITEMIDLIST list) override {
        return real_->SetIDList(list);
    }
    HRESULT STDMETHODCALLTYPE GetDescription(LPSTR text, int size) override {
        return real_->GetDescription(text, size);
    }
    HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR dir,
                                                  int size) override {
        return real_->GetWorkingDirectory(dir, size);
    }
    HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR dir) override {
        return real_->SetWorkingDirectory(dir);
    }
    HRESULT STDMETHODCALLTYPE GetArguments(LPSTR args, int size) override {
        return real_->GetArguments(args, size);
    }
    HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR args) override {
        return real_->SetArguments(args);
    }
    HRESULT STDMETHODCALLTYPE GetHotkey(WORD* key) override {
        return real_->GetHotkey(key);
    }
    HRESULT STDMETHODCALLTYPE SetHotkey(WORD key) override {
        return real_->SetHotkey(key);
    }
    HRESULT STDMETHODCALLTYPE GetShowCmd(int* show) override {
        return real_->GetShowCmd(show);
    }
    HRESULT STDMETHODCALLTYPE SetShowCmd(int show) override {
        return real_->SetShowCmd(show);
    }
    HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR path, int size,
                                              int* index) override {
        return real_->GetIconLocation(path, size, index);
    }
    HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR path, int index) override {
        return real_->SetIconLocation(path, index);
    }
    HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR path,
                                              DWORD reserved) override {
        return real_->SetRelativePath(path, reserved);
    }
    HRESULT STDMETHODCALLTYPE Resolve(HWND window, DWORD flags) override {
        return real_->Resolve(window, flags);
    }

private:
    // Borrowed without AddRef, so the real object has to outlive the wrapper.
    IShellLinkA* real_;
};

TEST_F(ShortcutsTest, RefusedTargetAndDescriptionAreToldAndTheLinkIsSaved) {
    // saveShortcut is handed a finished link object, so the test starts COM itself to create the
    // real one. The braces below release it before CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ComPtr<IShellLinkA> real;
        ASSERT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IShellLinkA, real.putVoid())));
        RefusingLink link(real.get());
        const std::string file = path("refused.lnk");
        // Both refusals have to be reported and then passed over: the call still succeeds, and the
        // file on disk shows that saving was reached.
        EXPECT_TRUE(SUCCEEDED(saveShortcut(&link, path("Lyrenta.exe").c_str(),
                                           file.c_str(), "A description",
                                           catalog.get(), boxes())));
        EXPECT_TRUE(fileExists(file));
    }
    CoUninitialize();
    ASSERT_EQ(2u, boxes().boxes.size());
    // The order of the boxes is part of the check: the target is set before the description.
    EXPECT_EQ("SetPath failed!", boxes().boxes[0].text);
    EXPECT_EQ("SetDescription failed!", boxes().boxes[1].text);
    for (const RecordedBox& box : boxes().boxes) {
        EXPECT_EQ("Error", box.caption);
        // MB_OK is 0, so comparing the whole type also rules out an icon, unlike the warning shown
        // for a failed group.
        EXPECT_EQ(UINT(MB_OK), box.type);
    }
}

}  // namespace
