#include "install/InstallRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string allBytes() {
    std::string bytes;
    for (int c = 0; c < 256; ++c) bytes += char(c);
    return bytes;
}

std::string record(const std::vector<std::string>& lines) {
    std::string text = std::string(InstallRecordHeader) + "\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

void expectSame(const RecordItem& a, const RecordItem& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.existedBefore, b.existedBefore);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.root, b.root);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.written, b.written);
    EXPECT_EQ(a.previous, b.previous);
}

// Every kind, with the fields that break naive formats: spaces, "%", a
// lone "-", empty names, every byte value, the largest numbers.
TEST(InstallRecordTest, EveryItemRoundTripsThroughItsLine) {
    RecordValue binary{3, allBytes()};
    RecordValue empty{1, ""};
    RecordValue dash{1, "-"};
    const std::vector<RecordItem> items = {
        RecordItem::begin("C:\\Program Files\\Lyrenta"),
        RecordItem::file("C:\\Apps\\100% new\\a b.txt", false, 0, 0),
        RecordItem::file("C:\\A\\-", true, UINT64_MAX, UINT64_MAX),
        RecordItem::link("C:\\Desk top\\Start Lyrenta.lnk", false, 1234,
                         132000000000000000ull),
        RecordItem::folder("C:\\A\\\xe4\xf6\xfc"),
        RecordItem::key(RecordRoot::ClassesRoot, "Lyrenta.File\\shell\\Open"),
        RecordItem::value(RecordRoot::ClassesRoot, ".mp3", "", dash, &empty),
        RecordItem::value(RecordRoot::CurrentUser, "Software\\K", "Name x",
                          binary, nullptr),
        RecordItem::value(RecordRoot::LocalMachine, "SOFTWARE\\U", "-", empty,
                          &binary),
        RecordItem::sharedLibrary("C:\\windows\\system32\\msvcrt.dll", true),
        RecordItem::secret(RecordRoot::CurrentUser, "Software\\K",
                           "WebProxyPassword", true),
    };
    std::string text = std::string(InstallRecordHeader) + "\n";
    for (const RecordItem& item : items) {
        std::string line = formatRecordLine(item);
        ASSERT_EQ(line.back(), '\n');
        // One line, printable: any byte of a field is escaped.
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
        }
        text += line;
    }
    std::vector<RecordItem> read;
    ASSERT_EQ(parseInstallRecord(text, &read, nullptr), RecordRead);
    ASSERT_EQ(read.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(read[i], items[i]);
    }
}

TEST(InstallRecordTest, LinesReadAsWritten) {
    // The format is read by other programs too: it is fixed here by bytes.
    EXPECT_EQ(formatRecordLine(RecordItem::file("C:\\a b%", true, 5, 6)),
              "file C:\\a%20b%25 1 5 6\n");
    RecordValue written{1, "Lyrenta.File"};
    RecordValue previous{1, ""};
    EXPECT_EQ(formatRecordLine(RecordItem::value(
                  RecordRoot::ClassesRoot, ".mp3", "", written, &previous)),
              "value HKCR .mp3 - 1 Lyrenta.File 1 1 -\n");
    EXPECT_EQ(formatRecordLine(RecordItem::value(RecordRoot::CurrentUser, "K",
                                                 "V", written, nullptr)),
              "value HKCU K V 1 Lyrenta.File 0 - -\n");
    EXPECT_EQ(formatRecordLine(RecordItem::secret(RecordRoot::CurrentUser, "K",
                                                  "WebProxyPassword", 0)),
              "secret HKCU K WebProxyPassword 0\n");
    // An older record's line with the password's data reads as a secret:
    // the data is dropped, never handed on.
    RecordItem old;
    ASSERT_TRUE(parseRecordLine(
        "value HKCU K webproxypassword 1 scrambled 1 1 older", &old));
    EXPECT_EQ(old.kind, RecordItem::Secret);
    EXPECT_TRUE(old.existedBefore);
    EXPECT_TRUE(old.written.bytes.empty());
    EXPECT_TRUE(old.previous.bytes.empty());
}

TEST(InstallRecordTest, DamagedLinesAreRefused) {
    const char* const damaged[] = {
        "",                                     // an empty line
        "frob C:\\a",                           // unknown kind
        "folder",                               // a field missing
        "folder C:\\a C:\\b",                   // one too many
        "folder C:\\a ",                        // an empty last field
        "folder C:\\%G0",                       // not hex
        "folder C:\\%4",                        // escape cut short
        "folder C:\\a\tb",                      // a raw control character
        "file C:\\a 2 1 1",                     // a flag that is no flag
        "file C:\\a 1 -1 1",                    // a sign
        "file C:\\a 1 18446744073709551616 1",  // past 64 bits
        "value HKCU K V 4294967296 x 0 - -",    // a type past 32 bits
        "value HKXX K V 1 x 0 - -",             // unknown root
        "value HKCU K V 1 x 0 1 y",             // no previous, yet one
        "key HKCU",                             // no path
        "shared C:\\m.dll",                     // no flag
    };
    for (const char* line : damaged) {
        SCOPED_TRACE(line);
        RecordItem item;
        EXPECT_FALSE(parseRecordLine(line, &item));
        std::vector<RecordItem> items;
        int badLine = 0;
        EXPECT_EQ(parseInstallRecord(
                      record({"folder C:\\ok", line, "folder C:\\ok2"}), &items,
                      &badLine),
                  RecordDamaged);
        EXPECT_EQ(badLine, 3);
        EXPECT_TRUE(items.empty());
    }
}

TEST(InstallRecordTest, RecordAsAWhole) {
    std::vector<RecordItem> items;
    EXPECT_EQ(parseInstallRecord("", &items, nullptr), RecordEmpty);
    EXPECT_EQ(parseInstallRecord("folder C:\\a\n", &items, nullptr),
              RecordNoHeader);
    EXPECT_EQ(parseInstallRecord("lyrenta-install-record 2\n", &items, nullptr),
              RecordNoHeader);
    // A header cut short is no record either.
    EXPECT_EQ(parseInstallRecord("lyrenta-install", &items, nullptr),
              RecordNoHeader);

    // The line an interrupted installation was writing is left out; the
    // ones before it stand.
    std::string interrupted = record({"folder C:\\a"}) + "file C:\\a\\b 0 1";
    ASSERT_EQ(parseInstallRecord(interrupted, &items, nullptr), RecordRead);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "C:\\a");

    // A later run found a line cut and marked it: that line is no item,
    // whether or not it still parses; the lines around it stand.
    for (const char* cutLine : {"file C:\\a\\b 0 1", "folder C:\\cut"}) {
        SCOPED_TRACE(cutLine);
        std::string marked = record({"folder C:\\a"}) + cutLine +
                             InstallRecordCutMark + "folder C:\\b\n";
        ASSERT_EQ(parseInstallRecord(marked, &items, nullptr), RecordRead);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].path, "C:\\a");
        EXPECT_EQ(items[1].path, "C:\\b");
    }
    // A mark with no line before it to excuse is damage.
    EXPECT_EQ(parseInstallRecord(record({"cut"}), &items, nullptr),
              RecordDamaged);

    // Line ends changed by an editor still read.
    std::string crlf = std::string(InstallRecordHeader) +
                       "\r\nfolder C:\\a\r\nfolder C:\\b\r\n";
    ASSERT_EQ(parseInstallRecord(crlf, &items, nullptr), RecordRead);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].path, "C:\\b");
}

}  // namespace

namespace {

// The install log's words for the record's items: values with their data
// and what they replaced, and never the proxy password.
TEST(InstallRecordTest, LogLinesDescribeEachItem) {
    const RecordValue oldHandler{1, std::string("SoundRecorder.Wav\0", 18)};
    const RecordValue newHandler{1, "Lyrenta.File"};
    const RecordValue count{4, std::string("\x02\x01\x00\x00", 4)};
    const RecordValue secret{1, "hunter2-secret"};
    struct Case {
        RecordItem item;
        const char* line;
    } cases[] = {
        {RecordItem::file("C:\\P\\Lyrenta.exe", false, 10, 20),
         "file written: C:\\P\\Lyrenta.exe"},
        {RecordItem::file("C:\\P\\readme.htm", true, 10, 20),
         "file written: C:\\P\\readme.htm (replaced)"},
        {RecordItem::folder("C:\\P\\skins"), "folder created: C:\\P\\skins"},
        {RecordItem::value(RecordRoot::ClassesRoot, ".wav", "", newHandler,
                           &oldHandler),
         "registry value written: HKCR\\.wav \"\" = \"Lyrenta.File\", was "
         "\"SoundRecorder.Wav\""},
        {RecordItem::value(RecordRoot::LocalMachine, "S\\SharedDlls", "x",
                           count, nullptr),
         "registry value written: HKLM\\S\\SharedDlls \"x\" = 258, new"},
        {RecordItem::value(RecordRoot::CurrentUser, "Software\\K\\L",
                           "webproxypassword", secret, &secret),
         "registry value written: HKCU\\Software\\K\\L \"webproxypassword\" "
         "(its data not shown)"},
        {RecordItem::begin("C:\\P"), "installation into C:\\P"},
        {RecordItem::link("C:\\L\\Lyrenta.lnk", true, 1, 2),
         "link created: C:\\L\\Lyrenta.lnk (replaced)"},
        {RecordItem::key(RecordRoot::ClassesRoot, "Lyrenta.File\\shell"),
         "registry key created: HKCR\\Lyrenta.File\\shell"},
        {RecordItem::secret(RecordRoot::CurrentUser, "Software\\K", "pw", true),
         "registry value written: HKCU\\Software\\K \"pw\" (its data not "
         "shown)"},
        {RecordItem::sharedLibrary("C:\\W\\msvcrt.dll", true),
         "shared library count raised: C:\\W\\msvcrt.dll"},
    };
    for (const Case& c : cases) {
        const std::string line = describeRecordItem(c.item);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
    }
}

}  // namespace
