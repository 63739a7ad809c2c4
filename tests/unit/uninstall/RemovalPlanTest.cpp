/*
 * Checks which steps planRemoval derives from the lines of an install record, and how the
 * uninstaller's command line is read and written. A plan test fills a FakeMachine with what is
 * there now, hands it to the planner with a list of RecordItems and a scope, and compares the plan
 * as the text lines of steps() and as its list of kept items. The record and the present machine
 * are stated separately, and the difference between them decides each case. The order of the lines
 * counts, since a removal undoes the record from its end. No step is carried out, so neither disk
 * nor registry is touched.
 */
#include "uninstall/RemovalPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "uninstall/UninstallCommandLine.h"

namespace {

constexpr char Dir[] = "C:\\Apps\\Lyrenta";
constexpr char Desktop[] = "C:\\users\\me\\Desktop";
constexpr char StartMenu[] = "C:\\users\\me\\Start Menu";
constexpr char Group[] = "C:\\users\\me\\Start Menu\\Programs\\Lyrenta";
constexpr char Library[] = "C:\\windows\\system32\\msvcrt.dll";

// The places an installation in Dir may have written to. Files lie below installDir and links
// directly in one of linkFolders; programGroup and startMenu together let the folders from the
// group upwards pass, but not the Start Menu itself. A record planned with this scope has to begin
// with Dir, or it is refused as a whole.
RemovalScope scope() {
    RemovalScope s;
    s.installDir = Dir;
    s.linkFolders = {Group, Desktop, ""};
    s.programGroup = Group;
    s.startMenu = StartMenu;
    s.sharedLibraries = {Library};
    return s;
}

// A machine held in two maps; paths and keys compared as Windows does.
class FakeMachine : public MachineState {
public:
    // Adds a file, or gives one already there a new size and time. The planner holds both against
    // the record: a file recorded with 30 and 300 but held here with 31 and 300 counts as changed.
    void file(const std::string& path, uint64_t size, uint64_t time) {
        PathState& state = paths_[foldPath(path)];
        state.exists = true;
        state.size = size;
        state.time = time;
    }
    // A symbolic link to a file.
    void fileLink(const std::string& path) {
        PathState& state = paths_[foldPath(path)];
        state.exists = true;
        state.reparsePoint = true;
    }
    // With reparse set, the folder stands for a junction, and what is added below it lies
    // somewhere else in truth.
    void folder(const std::string& path, bool reparse = false) {
        PathState& state = paths_[foldPath(path)];
        state.exists = true;
        state.directory = true;
        state.reparsePoint = reparse;
    }
    void value(RecordRoot root, const std::string& key, const std::string& name,
               const RecordValue& value) {
        values_[id(root, key, name)] = value;
    }
    // A path never added gives a default PathState, which the planner takes as gone. That is how
    // temp\gone.exe in the first plan test yields neither a step nor a kept item.
    PathState pathState(const std::string& path) override {
        auto found = paths_.find(foldPath(path));
        return found == paths_.end() ? PathState() : found->second;
    }
    // Returns false for a value never set and then leaves *value alone; a test says that a value
    // is gone by not adding it.
    bool readValue(RecordRoot root, const std::string& key,
                   const std::string& name, RecordValue* value) override {
        auto found = values_.find(id(root, key, name));
        if (found == values_.end()) return false;
        *value = found->second;
        return true;
    }
    // What the installation kept in the install note as it wrote `item`.
    void note(const RecordItem& item) {
        // Only an item that replaced something leaves a note. The entry is stored under
        // noteValueName(item), so a later item that gives the same name overwrites the earlier
        // one.
        if (item.kind == RecordItem::Value && item.existedBefore)
            noted_[noteValueName(item)] = noteValueData(item.previous);
    }
    // Tells whether the old data an item claims is the data noted when the value was written. A
    // note under the item's name is not enough, the data must be equal too. A line appended later
    // with evil.exe as its old data therefore gets false.
    bool replacedValueKept(const RecordItem& item) override {
        auto found = noted_.find(noteValueName(item));
        return found != noted_.end() &&
               found->second == noteValueData(item.previous);
    }
    // A path without an entry gives 0, because operator[] adds a zero for it.
    uint32_t sharedRaises(const std::string& path) override {
        return raises[foldPath(path)];
    }
    // The tests fill this directly, so they have to pass the path through foldPath themselves, or
    // sharedRaises does not find the entry.
    std::map<std::string, uint32_t> raises;

private:
    static std::string id(RecordRoot root, const std::string& key,
                          const std::string& name) {
        // The root's number in front keeps the same key under two roots apart, and the bar
        // separates the key from the value's name.
        return std::to_string(int(root)) + foldPath(key) + "|" + foldPath(name);
    }
    std::map<std::string, PathState> paths_;
    std::map<std::string, RecordValue> values_;
    std::map<std::string, std::string> noted_;
};

std::string path(const char* name) {
    return std::string(Dir) + "\\" + name;
}

// Plans a record that is expected to be in scope and returns the plan. The check is an EXPECT
// because an ASSERT leaves the function with a plain return, which does not compile in one that
// returns a value. After a failure the test therefore goes on with whatever result holds.
RemovalPlan plan(const std::vector<RecordItem>& items, FakeMachine& machine) {
    RemovalPlan result;
    std::string fault;
    EXPECT_EQ(planRemoval(items, scope(), machine, &result, &fault), PlanReady)
        << fault;
    return result;
}

// The steps as short lines, in order, for comparing whole plans.
std::vector<std::string> steps(const RemovalPlan& plan) {
    std::vector<std::string> lines;
    for (const RemovalStep& step : plan.steps) {
        switch (step.action) {
        case RemovalStep::RemoveFile:
            lines.push_back("file " + step.path);
            break;
        case RemovalStep::RemoveFolder:
            lines.push_back("folder " + step.path);
            break;
        case RemovalStep::RestoreValue:
            // The restored data is part of the line, so a plan that brings back the wrong handler
            // fails the comparison. A key's default value has the empty name, which gives lines
            // such as "restore .mp3|=Foreign.mp3" and "delete .mp3|".
            lines.push_back("restore " + step.path + "|" + step.name + "=" +
                            step.value.bytes);
            break;
        case RemovalStep::RemoveValue:
            lines.push_back("delete " + step.path + "|" + step.name);
            break;
        case RemovalStep::RemoveKey: lines.push_back("key " + step.path); break;
        case RemovalStep::LowerSharedCount:
            lines.push_back("lower " + step.path);
            break;
        }
    }
    return lines;
}

// A string value as the record holds it: type 1 is REG_SZ. The bytes are taken as given, with no
// NUL added, so written, previous and present data compare equal when they were made from the same
// text.
RecordValue text(const std::string& bytes) {
    return RecordValue{1, bytes};
}

// Puts single items to scopeFault, where a null result means that the item is inside, and then a
// whole record with one item outside to planRemoval.
TEST(RemovalScopeTest, OnlyTheInstallationsOwnPlacesAreInScope) {
    // The same data goes into every value case, so the outcomes differ by root, key and name
    // alone. The Run key, for example, accepts LyrentaQuickStart and refuses OtherProgram, and
    // .mp3 accepts Lyrenta_Old and refuses Content Type.
    RecordValue v = text("x");
    struct Case {
        RecordItem item;
        bool inside;
    };
    // Paths are judged by whole components and without regard to case: c:\apps\LYRENTA\x.dll is
    // inside, while Lyrenta2 merely starts with the same letters. A path that begins with the
    // installation folder is still refused when it has dot components, a doubled backslash, a
    // colon or the device name nul in it. Links pass only directly in a link folder and with a
    // link's extension, so neither Desktop\Other\Start.lnk nor Desktop\evil.exe does. Keys are
    // matched as whole names too: Lyrenta.File\shell\Play is inside, Lyrenta.FileX is not.
    const Case cases[] = {
        {RecordItem::begin(Dir), true},
        {RecordItem::begin(std::string(Dir) + "\\"), true},
        {RecordItem::begin("C:\\Apps"), false},
        {RecordItem::file(path("a\\b.txt"), false, 1, 1), true},
        {RecordItem::file("c:\\apps\\LYRENTA\\x.dll", false, 1, 1), true},
        {RecordItem::file(Dir, false, 1, 1), false},
        {RecordItem::file("C:\\Apps\\Lyrenta2\\x.dll", false, 1, 1), false},
        {RecordItem::file(path("..\\..\\windows\\win.ini"), false, 1, 1),
         false},
        {RecordItem::file(path("a\\.\\b"), false, 1, 1), false},
        {RecordItem::file(path("a\\\\b"), false, 1, 1), false},
        {RecordItem::file(path("a/../../b"), false, 1, 1), false},
        {RecordItem::file(path("x:y"), false, 1, 1), false},
        {RecordItem::file(path("nul"), false, 1, 1), false},
        {RecordItem::file("C:\\windows\\win.ini", false, 1, 1), false},
        {RecordItem::link(std::string(Desktop) + "\\Start Lyrenta.lnk", false,
                          1, 1),
         true},
        {RecordItem::link(std::string(Group) + "\\Lyrenta Portal.URL", false, 1,
                          1),
         true},
        {RecordItem::link(std::string(Desktop) + "\\Other\\Start.lnk", false, 1,
                          1),
         false},
        {RecordItem::link(std::string(Desktop) + "\\evil.exe", false, 1, 1),
         false},
        {RecordItem::link(path("Lyrenta.lnk"), false, 1, 1), false},
        {RecordItem::folder(path("skins")), true},
        {RecordItem::folder(Group), true},
        {RecordItem::folder(std::string(StartMenu) + "\\Programs"), true},
        {RecordItem::folder(std::string(StartMenu) + "\\Other"), false},
        {RecordItem::folder(StartMenu), false},
        {RecordItem::folder(Desktop), false},
        {RecordItem::key(RecordRoot::CurrentUser, "Software\\Kestrelworks"),
         true},
        {RecordItem::key(RecordRoot::CurrentUser,
                         "Software\\Kestrelworks\\Other"),
         false},
        {RecordItem::key(RecordRoot::CurrentUser, "Software"), false},
        {RecordItem::key(RecordRoot::ClassesRoot, "lyrenta.file\\shell\\Play"),
         true},
        {RecordItem::key(RecordRoot::ClassesRoot, ".mp3"), true},
        {RecordItem::key(RecordRoot::ClassesRoot, ".txt"), false},
        {RecordItem::key(RecordRoot::ClassesRoot, "Lyrenta.FileX"), false},
        {RecordItem::key(RecordRoot::ClassesRoot, "Lyrenta.File\\"), false},
        {RecordItem::value(RecordRoot::CurrentUser,
                           "Software\\Kestrelworks\\Lyrenta\\General "
                           "Preferences 0.80",
                           "Language", v, nullptr),
         true},
        {RecordItem::value(RecordRoot::CurrentUser,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                           "LyrentaQuickStart", v, nullptr),
         true},
        {RecordItem::value(RecordRoot::CurrentUser,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                           "OtherProgram", v, nullptr),
         false},
        {RecordItem::value(RecordRoot::ClassesRoot, ".mp3", "Lyrenta_Old", v,
                           nullptr),
         true},
        {RecordItem::value(RecordRoot::ClassesRoot, ".mp3", "Content Type", v,
                           nullptr),
         false},
        {RecordItem::value(RecordRoot::ClassesRoot,
                           "AudioCD\\shell\\play\\command", "", v, nullptr),
         true},
        {RecordItem::value(RecordRoot::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                           "Uninstall\\Lyrenta15",
                           "UninstallString", v, nullptr),
         true},
        {RecordItem::value(RecordRoot::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                           "Uninstall\\Other",
                           "UninstallString", v, nullptr),
         false},
        // Default Apps: the player's own name in RegisteredApplications,
        // its Capabilities, its ProgIDs in an extension's OpenWithProgids.
        {RecordItem::value(RecordRoot::LocalMachine,
                           "SOFTWARE\\RegisteredApplications", "Lyrenta", v,
                           nullptr),
         true},
        {RecordItem::value(RecordRoot::LocalMachine,
                           "SOFTWARE\\RegisteredApplications", "Other", v,
                           nullptr),
         false},
        {RecordItem::value(RecordRoot::LocalMachine,
                           "SOFTWARE\\Clients\\Media\\Lyrenta\\Capabilities\\"
                           "FileAssociations",
                           ".mp3", v, nullptr),
         true},
        {RecordItem::value(RecordRoot::LocalMachine,
                           "SOFTWARE\\Clients\\Media\\Other", "x", v, nullptr),
         false},
        {RecordItem::key(RecordRoot::LocalMachine, "SOFTWARE\\Clients\\Media"),
         true},
        {RecordItem::key(RecordRoot::LocalMachine,
                         "SOFTWARE\\Clients\\StartMenuInternet"),
         false},
        {RecordItem::key(RecordRoot::LocalMachine, "SOFTWARE"), false},
        {RecordItem::key(RecordRoot::ClassesRoot, ".mp3\\OpenWithProgids"),
         true},
        {RecordItem::key(RecordRoot::ClassesRoot, ".mp3\\OpenWithList"), false},
        {RecordItem::value(RecordRoot::ClassesRoot, ".m3u\\OpenWithProgids",
                           "Lyrenta.PlayList", v, nullptr),
         true},
        {RecordItem::value(RecordRoot::ClassesRoot, ".mp3\\OpenWithProgids",
                           "Other.File", v, nullptr),
         false},
        {RecordItem::value(RecordRoot::ClassesRoot, ".txt\\OpenWithProgids",
                           "Lyrenta.File", v, nullptr),
         false},
        {RecordItem::sharedLibrary(Library, false), true},
        {RecordItem::sharedLibrary("C:\\windows\\system32\\kernel32.dll",
                                   false),
         false},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the item's own record line tells which one failed.
        SCOPED_TRACE(formatRecordLine(c.item));
        EXPECT_EQ(scopeFault(c.item, scope()) == nullptr, c.inside);
    }

    // One item out of scope refuses the whole record: nothing is planned.
    FakeMachine machine;
    // The file is there with the size and time recorded for it and would be removed if the record
    // held nothing else. That the plan is empty is therefore due to win.ini alone.
    machine.file(path("a.dll"), 1, 1);
    RemovalPlan refused;
    std::string fault;
    EXPECT_EQ(
        planRemoval({RecordItem::begin(Dir),
                     RecordItem::file(path("a.dll"), false, 1, 1),
                     RecordItem::file("C:\\windows\\win.ini", false, 1, 1)},
                    scope(), machine, &refused, &fault),
        PlanOutOfScope);
    EXPECT_TRUE(refused.steps.empty());
    // The fault has to name the path that was refused, not merely say that something was.
    EXPECT_NE(fault.find("C:\\windows\\win.ini"), std::string::npos);
}

// The record is undone from its end: Lyrenta.exe was written after english.lng and goes before it,
// and the folder, recorded ahead of its file, comes last, when it can be empty. A file is removed
// only if both size and time still match, so 31 against 30 keeps one file and 401 against 400
// another. mine.txt matches in both and stays all the same, because it was there before.
TEST(RemovalPlanTest, FilesGoNewestFirstUnlessChangedOrThereBefore) {
    FakeMachine machine;
    machine.folder(path("system"));
    machine.file(path("system\\english.lng"), 10, 100);
    machine.file(path("Lyrenta.exe"), 20, 200);
    machine.file(path("changed.txt"), 31, 300);  // the user wrote to it
    machine.file(path("touched.txt"), 40, 401);  // same size, later time
    machine.file(path("mine.txt"), 50, 500);     // there before
    RemovalPlan result =
        plan({RecordItem::begin(Dir), RecordItem::folder(path("system")),
              RecordItem::file(path("system\\english.lng"), false, 10, 100),
              RecordItem::file(path("Lyrenta.exe"), false, 20, 200),
              RecordItem::file(path("changed.txt"), false, 30, 300),
              RecordItem::file(path("touched.txt"), false, 40, 400),
              RecordItem::file(path("mine.txt"), true, 50, 500),
              RecordItem::file(path("temp\\gone.exe"), false, 1, 1)},
             machine);
    EXPECT_EQ(steps(result),
              (std::vector<std::string>{"file " + path("Lyrenta.exe"),
                                        "file " + path("system\\english.lng"),
                                        "folder " + path("system")}));
    // An ASSERT, since the lines below index the list. Kept items come in the same backward order
    // as the steps, so mine.txt, recorded last of the three, is first.
    ASSERT_EQ(result.kept.size(), 3u);
    EXPECT_EQ(result.kept[0].what, path("mine.txt"));
    EXPECT_EQ(result.kept[0].why, KeptItem::ExistedBefore);
    EXPECT_EQ(result.kept[1].what, path("touched.txt"));
    EXPECT_EQ(result.kept[1].why, KeptItem::Changed);
    EXPECT_EQ(result.kept[2].what, path("changed.txt"));
    EXPECT_EQ(result.kept[2].why, KeptItem::Changed);
}

// Two begin lines make two installations in one record. Whether Lyrenta.exe is the player's is
// told by the first write, which found nothing there; whether it was changed is told by the last,
// whose 21 and 210 are what the machine holds. Held against the first write, 20 and 200, it would
// be kept as changed; by the second write's flag alone it would pass for the user's file.
TEST(RemovalPlanTest, AReinstallationIsJudgedByItsFirstAndLastWrite) {
    FakeMachine machine;
    machine.file(path("Lyrenta.exe"), 21, 210);
    machine.file(path("mine.txt"), 5, 50);
    // The two spellings of the name are one file to the planner, and the step takes the spelling
    // of the later line, hence LYRENTA.EXE below.
    RemovalPlan result =
        plan({RecordItem::begin(Dir),
              RecordItem::file(path("Lyrenta.exe"), false, 20, 200),
              RecordItem::file(path("mine.txt"), true, 5, 50),
              RecordItem::begin(Dir),
              // The second installation found the first one's file: it existed.
              RecordItem::file(path("LYRENTA.EXE"), true, 21, 210),
              RecordItem::file(path("mine.txt"), true, 5, 50)},
             machine);
    // Removed once, judged by the second write; the user's file stays.
    EXPECT_EQ(steps(result),
              (std::vector<std::string>{"file " + path("LYRENTA.EXE")}));
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(result.kept[0].why, KeptItem::ExistedBefore);
}

// The file matches its record in size and time, so only the junction above it keeps it. The
// junction is itself a recorded folder and is kept for the same reason, which makes two kept items
// and no step.
TEST(RemovalPlanTest, NothingBehindAJunctionIsTouched) {
    FakeMachine machine;
    machine.folder(path("skins"), true);  // a junction to somewhere else
    machine.file(path("skins\\base.lgf"), 1, 1);
    RemovalPlan result =
        plan({RecordItem::begin(Dir), RecordItem::folder(path("skins")),
              RecordItem::file(path("skins\\base.lgf"), false, 1, 1)},
             machine);
    EXPECT_TRUE(result.steps.empty());
    ASSERT_EQ(result.kept.size(), 2u);
    EXPECT_EQ(result.kept[0].why, KeptItem::BehindLink);
    EXPECT_EQ(result.kept[1].why, KeptItem::BehindLink);
}

// A link at any level keeps every file below it, however many files share
// the folders on the way; the files of a plain folder beside it go. Once
// with the installation at a drive's root, whose entries lie right below
// the root's own backslash.
TEST(RemovalPlanTest, EveryFileBelowALinkAtAnyLevelStays) {
    for (const std::string& dir : {std::string(Dir), std::string("D:\\")}) {
        SCOPED_TRACE(dir);
        const auto at = [&dir](const char* name) {
            // Adds a backslash only where dir does not end in one: top.txt becomes
            // C:\Apps\Lyrenta\top.txt in the first round and D:\top.txt in the second. A doubled
            // backslash would put the path out of scope.
            return (dir.back() == '\\' ? dir : dir + "\\") + name;
        };
        FakeMachine machine;
        for (const char* name : {"data", "data\\deep", "data\\deep\\plain"})
            machine.folder(at(name));
        machine.folder(at("data\\deep\\skins"), true);
        // This folder is no link itself, only its parent is. d.lgf is kept only if the planner
        // looks at all folders above a file and not just at the nearest.
        machine.folder(at("data\\deep\\skins\\inner"));
        machine.fileLink(at("data\\deep\\plain\\link.txt"));
        // Files behind the link and files in plain folders alternate, so an answer carried over
        // from one file to the next would show as a wrong step.
        const char* const files[] = {
            "top.txt",
            "data\\deep\\skins\\a.lgf",
            "data\\deep\\plain\\c.txt",
            "data\\deep\\skins\\b.lgf",
            "data\\deep\\plain\\link.txt",
            "data\\deep\\skins\\inner\\d.lgf",
            "data\\deep\\plain\\e.txt",
        };
        std::vector<RecordItem> items = {RecordItem::begin(dir)};
        for (const char* name : files) {
            // link.txt was added above as a symbolic link and is given no size or time here. It
            // has to be kept for being a link, before any comparison with the 1 and 1 of its
            // record line.
            if (std::string(name) != "data\\deep\\plain\\link.txt")
                machine.file(at(name), 1, 1);
            items.push_back(RecordItem::file(at(name), false, 1, 1));
        }
        // Only the installation folder differs from the common scope. plan() always uses scope()
        // as it is, so this test calls planRemoval itself.
        RemovalScope where = scope();
        where.installDir = dir;
        RemovalPlan result;
        std::string fault;
        ASSERT_EQ(planRemoval(items, where, machine, &result, &fault),
                  PlanReady)
            << fault;
        // The record names no folders, so no folder steps are expected, although the machine has
        // the folders.
        EXPECT_EQ(steps(result), (std::vector<std::string>{
                                     "file " + at("data\\deep\\plain\\e.txt"),
                                     "file " + at("data\\deep\\plain\\c.txt"),
                                     "file " + at("top.txt")}));
        // Collects the kept items with this one reason, in the planner's order, which is the order
        // of files read backwards.
        std::vector<std::string> behindLink;
        for (const KeptItem& item : result.kept)
            if (item.why == KeptItem::BehindLink)
                behindLink.push_back(item.what);
        EXPECT_EQ(behindLink, (std::vector<std::string>{
                                  at("data\\deep\\skins\\inner\\d.lgf"),
                                  at("data\\deep\\plain\\link.txt"),
                                  at("data\\deep\\skins\\b.lgf"),
                                  at("data\\deep\\skins\\a.lgf")}));
    }
}

// Handlers as the file type step leaves them: the previous default moves to
// "Lyrenta_Old", the default becomes the player's.
struct HandlerCase {
    const char* name;
    // What the installations wrote, oldest first. The test also puts these values into the machine
    // and, where noted is set, what they replaced into the note.
    std::vector<RecordItem> record;
    std::vector<std::string> steps;
    // Items left because they no longer hold what was written, or what they
    // replaced is not in the install note.
    size_t kept = 0;
    // The installation kept what it replaced in the install note.
    bool noted = true;
    // Lines the installation never wrote, appended to the record.
    std::vector<RecordItem> appended = {};
    // The machine's values where they differ from what the record wrote.
    std::vector<RecordItem> machine = {};
};

// Values are undone from the end of the record. In the plain case Lyrenta_Old was created with
// Foreign.mp3, then the default went from Foreign.mp3 to Lyrenta.File; undone, the default gets
// Foreign.mp3 back first, and Lyrenta_Old, which replaced nothing, is deleted after it. Old data
// is written back only when the install note or the value kept aside in the registry bears it out.
// Without either, the value is left as it is or, where nothing was there before, deleted.
TEST(RemovalPlanTest, HandlersGoBackToWhatWasThereBefore) {
    RecordValue ours = text("Lyrenta.File");
    RecordValue foreign = text("Foreign.mp3");
    RecordValue other = text("Other.mp3");
    RecordValue evil = text("evil.exe");
    // A null previous says that nothing was there before, and undoing such an item means deleting
    // the value.
    auto value = [](const char* name, const RecordValue& written,
                    const RecordValue* previous) {
        return RecordItem::value(RecordRoot::ClassesRoot, ".mp3", name, written,
                                 previous);
    };
    const char* command = "AudioCD\\shell\\play\\command";
    const char* oldCommand = "AudioCD\\shell\\play\\oldcommand";
    RecordValue cdPlayer = text("cdplayer.exe /play %1");
    RecordValue cdOurs =
        text("\"C:\\Apps\\Lyrenta\\Lyrenta.exe\" /cdinsert %1");
    // Like value, but for the default value of a key given by the caller: the audio CD command
    // keeps what it replaced in a key of its own, oldcommand, and not in a second value of the
    // same key.
    auto cd = [](const char* key, const RecordValue& written,
                 const RecordValue* previous) {
        return RecordItem::value(RecordRoot::ClassesRoot, key, "", written,
                                 previous);
    };
    // Members left out at the end of a case take their defaults. With the first record lost, the
    // one line says that the player's ProgID replaced itself, which tells nothing, so Foreign.mp3
    // comes from Lyrenta_Old. Where another program's handler is claimed, the default now holds
    // Other.mp3: the true line no longer matches it and the appended one does not make it the
    // player's, so it stays, two items are kept, and only Lyrenta_Old is deleted.
    const HandlerCase cases[] = {
        {"a foreign handler",
         {value("Lyrenta_Old", foreign, nullptr), value("", ours, &foreign)},
         {"restore .mp3|=Foreign.mp3", "delete .mp3|Lyrenta_Old"}},
        {"no handler before",
         {RecordItem::key(RecordRoot::ClassesRoot, ".mp3"),
          value("", ours, nullptr)},
         {"delete .mp3|", "key .mp3"}},
        {"installed twice",
         {value("Lyrenta_Old", foreign, nullptr), value("", ours, &foreign),
          value("", ours, &ours)},
         {"restore .mp3|=Foreign.mp3", "delete .mp3|Lyrenta_Old"}},
        // Another player took the type between the two installations: the
        // latest handler before the player's comes back.
        {"another handler in between",
         {value("Lyrenta_Old", foreign, nullptr), value("", ours, &foreign),
          value("Lyrenta_Old", other, &foreign), value("", ours, &other)},
         {"restore .mp3|=Other.mp3", "restore .mp3|Lyrenta_Old=Foreign.mp3",
          "delete .mp3|Lyrenta_Old"},
         1},
        // The first installation's folder (and record) was deleted by hand:
        // the second found the player's ProgID; "Lyrenta_Old" still tells.
        {"the first record lost",
         {value("", ours, &ours)},
         {"restore .mp3|=Foreign.mp3", "delete .mp3|Lyrenta_Old"},
         0,
         true,
         {},
         {value("Lyrenta_Old", foreign, nullptr)}},
        {"the first record lost, nothing kept aside",
         {value("", ours, &ours)},
         {"delete .mp3|"}},
        // A record of an installation that kept no note: only what the
        // registry itself kept aside is written back.
        {"no note",
         {value("Lyrenta_Old", foreign, nullptr), value("", ours, &foreign)},
         {"restore .mp3|=Foreign.mp3", "delete .mp3|Lyrenta_Old"},
         0,
         false},
        {"no note, no value kept aside",
         {value("", ours, &foreign)},
         {},
         1,
         false},
        // Lines appended by whoever can write to the installation folder.
        {"chosen old data appended",
         {RecordItem::key(RecordRoot::ClassesRoot, ".mp3"),
          value("", ours, nullptr)},
         {"delete .mp3|", "key .mp3"},
         1,
         true,
         {value("", ours, &evil)}},
        // Another program took the type since; a line claims its handler.
        {"another program's handler claimed as ours",
         {value("Lyrenta_Old", foreign, nullptr), value("", ours, &foreign)},
         {"delete .mp3|Lyrenta_Old"},
         2,
         true,
         {value("", other, nullptr)},
         {value("", other, nullptr)}},
        // The audio CD command keeps the command it replaced beside it.
        {"the audio CD command",
         {cd(oldCommand, cdPlayer, nullptr), cd(command, cdOurs, &cdPlayer)},
         {std::string("restore ") + command + "|=" + cdPlayer.bytes,
          std::string("delete ") + oldCommand + "|"}},
        {"the audio CD command, the first record lost",
         {cd(command, cdOurs, &cdOurs)},
         {std::string("restore ") + command + "|=" + cdPlayer.bytes,
          std::string("delete ") + oldCommand + "|"},
         0,
         true,
         {},
         {cd(oldCommand, cdPlayer, nullptr)}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine machine;
        // The machine as the last installation left it.
        for (const RecordItem& item : c.record) {
            // Key items carry no data, and FakeMachine has no keys to put them in. The planner
            // gives a step such as "key .mp3" from the record alone.
            if (item.kind != RecordItem::Value) continue;
            machine.value(item.root, item.path, item.name, item.written);
            // Only the record's own lines are noted. The appended ones never come through here, so
            // nothing bears out the old data they claim.
            if (c.noted) machine.note(item);
        }
        // Set after the record's values so that these win: where another program took the type,
        // the default of .mp3 goes from Lyrenta.File to Other.mp3.
        for (const RecordItem& item : c.machine)
            machine.value(item.root, item.path, item.name, item.written);
        // The cases leave out the begin line, which is the same for all of them. Appended lines go
        // last, as they would at the end of the record file.
        std::vector<RecordItem> items = {RecordItem::begin(Dir)};
        items.insert(items.end(), c.record.begin(), c.record.end());
        items.insert(items.end(), c.appended.begin(), c.appended.end());
        RemovalPlan result = plan(items, machine);
        EXPECT_EQ(steps(result), c.steps);
        EXPECT_EQ(result.kept.size(), c.kept);
    }
}

// Holds the recorded data against the present data: 2 was written to WindowState and 1 is read
// now, so it is neither deleted nor restored, and is reported as kept. A value that is no longer
// there is passed over in silence, which is why Language does not appear among the kept items and
// their number is 1.
TEST(RemovalPlanTest, AValueChangedSinceIsTheUsers) {
    FakeMachine machine;
    const char* key =
        "Software\\Kestrelworks\\Lyrenta\\General Preferences 0.80";
    machine.value(RecordRoot::CurrentUser, key, "WindowState", text("1"));
    RemovalPlan result = plan(
        {RecordItem::begin(Dir), RecordItem::key(RecordRoot::CurrentUser, key),
         RecordItem::value(RecordRoot::CurrentUser, key, "WindowState",
                           text("2"), nullptr),
         RecordItem::value(RecordRoot::CurrentUser, key, "Language",
                           text("English"), nullptr)},
        machine);
    // "Language" is gone already; "WindowState" the player changed; the
    // key is still tried, and stays when anything is left in it.
    EXPECT_EQ(steps(result),
              (std::vector<std::string>{"key " + std::string(key)}));
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(result.kept[0].why, KeptItem::ValueChanged);
}

// However many lines the record has, one step, and only where the install
// note shows raises of ours (the executor lowers once per raise).
TEST(RemovalPlanTest, TheSharedCountIsLoweredOnlyForRaisesTheNoteShows) {
    struct Case {
        uint32_t raises;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {2, {std::string("lower ") + Library}},
        {1, {std::string("lower ") + Library}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raises);
        FakeMachine machine;
        machine.raises[foldPath(Library)] = c.raises;
        // Three lines from two installations name the same library. With 1 or 2 raises in the note
        // exactly one step is expected, and with 0 none; the number of lines and the flag they
        // carry make no difference.
        RemovalPlan result = plan(
            {RecordItem::begin(Dir), RecordItem::sharedLibrary(Library, false),
             RecordItem::begin(Dir), RecordItem::sharedLibrary(Library, true),
             RecordItem::sharedLibrary(Library, true)},
            machine);
        EXPECT_EQ(steps(result), c.steps);
    }
}

// Takes one set of options both ways. A typed line is split and parsed, bad input is tried on
// separate objects, and the first options, with three more fields set, are then written by
// copyCommandLine and parsed again. silent and logPath from the first parse are compared at the
// end, so options must not be reset in between.
TEST(UninstallCommandLineTest, SwitchesAndTheCopysLine) {
    UninstallOptions options;
    // Quotes hold an argument with spaces together and are dropped by the split, so the third
    // piece is /LOG=C:\x y.log. The small /s has to count as /S.
    std::vector<std::string> args =
        splitCommandLine("\"C:\\a b\\uninstall.exe\" /s \"/LOG=C:\\x y.log\"");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "C:\\a b\\uninstall.exe");
    // The first piece is the program's own path; the parser is given only what follows it.
    args.erase(args.begin());
    options = UninstallOptions();
    ASSERT_TRUE(parseUninstallArguments(args, &options, nullptr));
    EXPECT_TRUE(options.silent);
    EXPECT_EQ(options.logPath, "C:\\x y.log");

    // Each is wrong in its own way: an unknown switch, a missing path, a longer word that merely
    // starts like /S, text that is no number, and a zero for the pipe. The fault is the whole
    // argument as typed, its value included.
    for (const char* bad :
         {"/X", "/LOG=", "/SILENT", "/PARENT=zz", "/RESULTPIPE=0"}) {
        SCOPED_TRACE(bad);
        UninstallOptions ignored;
        std::string fault;
        EXPECT_FALSE(parseUninstallArguments({bad}, &ignored, &fault));
        EXPECT_EQ(fault, bad);
    }
    // A bad switch is named, and a "/S" after it still keeps the run
    // silent (no box for nobody to answer); "/?" asks for the list.
    UninstallOptions afterBad;
    std::string fault;
    // Parsing has to go on after /X, or the /S behind it would be lost. /Y is bad as well but must
    // not replace /X, since the fault names the first bad switch.
    EXPECT_FALSE(
        parseUninstallArguments({"/X", "/S", "/Y"}, &afterBad, &fault));
    EXPECT_EQ(fault, "/X");
    EXPECT_TRUE(afterBad.silent);
    UninstallOptions help;
    // Asking for help is a successful parse, so a caller has to look at help itself and cannot
    // tell it from the result.
    ASSERT_TRUE(parseUninstallArguments({"/?"}, &help, nullptr));
    EXPECT_TRUE(help.help);
    EXPECT_FALSE(help.silent);

    // What the original hands its copy reads back the same.
    options.origin = "C:\\Program Files\\Lyrenta\\uninstall.exe";
    // Two different numbers, so that pipe and process mixed up would show. Zero would not do for
    // the pipe, as /RESULTPIPE=0 is refused above.
    options.resultPipe = 0x1c4;
    options.parentProcess = 0x2a0;
    // origin and logPath both contain a space, so the line splits back into the same arguments
    // only if copyCommandLine quotes them.
    std::vector<std::string> copy = splitCommandLine(
        copyCommandLine("C:\\T\\lyu0a1b2\\uninstall.exe", options));
    EXPECT_EQ(copy[0], "C:\\T\\lyu0a1b2\\uninstall.exe");
    copy.erase(copy.begin());
    UninstallOptions read;
    ASSERT_TRUE(parseUninstallArguments(copy, &read, nullptr));
    EXPECT_EQ(read.origin, options.origin);
    EXPECT_EQ(read.resultPipe, 0x1c4u);
    EXPECT_EQ(read.parentProcess, 0x2a0u);
    EXPECT_TRUE(read.silent);
    EXPECT_EQ(read.logPath, options.logPath);
}

}  // namespace
