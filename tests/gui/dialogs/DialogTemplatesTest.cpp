// The program's resources loaded under Wine: every dialog template is made
// into a window with the controls its page needs, and a PNG of each is
// written to <binary dir>/screenshots for a person to look at.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "tests/gui/support/MessagePump.h"
#include "tests/gui/support/TestPaths.h"
#include "tests/gui/support/WindowCapture.h"
#include "ui/FlatButton.h"

namespace {

// Plain top-level windows that hold a page. They are shown without taking
// the activation: GUI tests run side by side in one desktop, and some of them
// watch their frame's activation.
constexpr char kHostClass[] = "LyrentaDialogTestHost";
// Window class names as expectControls compares them with GetClassNameA's answer, ignoring case.
constexpr char kFlat[] = "FlatButtonClass";
constexpr char kStatic[] = "Static";
constexpr char kButton[] = "Button";
constexpr char kEdit[] = "Edit";
constexpr char kListView[] = "SysListView32";
constexpr char kProgress[] = "msctls_progress32";

// The three states exclude each other in the checks: a Hidden control must still be enabled, and a
// Disabled one must still be visible.
enum class Shown { Visible, Hidden, Disabled };

struct Control {
    int id;
    const char* className;
    Shown shown;
};

// `name` ends up in the screenshot's file name and, for pages, in the test's name, where
// GoogleTest accepts only letters, digits and underscores and wants no duplicates.
struct Template {
    int id;
    const char* name;
    std::vector<Control> controls;
};

// The states listed are those stored in the templates, before any page code runs: the proxy fields
// start disabled and Retry starts hidden. A change to a template's initial state has to be made
// here as well. Being a local static, the list is built on first use, whenever the test
// instantiation asks for it.
const std::vector<Template>& pageTemplates() {
    static const std::vector<Template> pages = {
        {IDD_LANGUAGE,
         "language",
         {{IDC_LANGUAGE_GROUP, kButton, Shown::Visible},
          {IDC_LANGUAGE_LIST, "ListBox", Shown::Visible},
          {IDC_LANGUAGE_DATE, kStatic, Shown::Visible}}},
        {IDD_WELCOME,
         "welcome",
         {{IDC_WELCOME_PART1, kStatic, Shown::Visible},
          {IDC_WELCOME_PART2, kStatic, Shown::Visible},
          {IDC_WELCOME_PART3, kStatic, Shown::Visible},
          {IDC_WELCOME_PART4, kStatic, Shown::Visible},
          {IDC_WELCOME_PART5, kStatic, Shown::Visible},
          {IDC_WELCOME_PORTAL_LINK, kButton, Shown::Visible}}},
        {IDD_LICENSE,
         "license",
         {{IDC_LICENSE_TEXT, kEdit, Shown::Visible},
          {IDC_LICENSE_PART1, kStatic, Shown::Visible},
          {IDC_LICENSE_AGREE, kButton, Shown::Visible}}},
        {IDD_DESTINATION,
         "destination",
         {{IDC_DESTINATION_DIR_GROUP, kButton, Shown::Visible},
          {IDC_DESTINATION_DIR, kEdit, Shown::Visible},
          {IDC_DESTINATION_BROWSE, kFlat, Shown::Visible},
          {IDC_DESTINATION_SHORTCUT_GROUP, kButton, Shown::Visible},
          {IDC_DESTINATION_SHORTCUTS, kListView, Shown::Visible}}},
        {IDD_FILETYPES,
         "filetypes",
         {{IDC_FILETYPES_INTRO, kStatic, Shown::Visible},
          {IDC_FILETYPES_LIST, kListView, Shown::Visible},
          {IDC_FILETYPES_DESCRIPTION_GROUP, kButton, Shown::Visible},
          {IDC_FILETYPES_DESCRIPTION, kStatic, Shown::Visible}}},
        {IDD_CONNECTION,
         "connection",
         {{IDC_CONNECTION_GROUP, kButton, Shown::Visible},
          {IDC_CONNECTION_MODEM, kButton, Shown::Visible},
          {IDC_CONNECTION_LAN, kButton, Shown::Visible},
          {IDC_CONNECTION_NONE, kButton, Shown::Visible},
          {IDC_CONNECTION_PART2, kStatic, Shown::Visible},
          {IDC_CONNECTION_USE_PROXY, kButton, Shown::Visible},
          {IDC_CONNECTION_PROXY_ADDRESS_LABEL, kStatic, Shown::Disabled},
          {IDC_CONNECTION_PROXY_ADDRESS, kEdit, Shown::Disabled},
          {IDC_CONNECTION_PROXY_PORT_LABEL, kStatic, Shown::Disabled},
          {IDC_CONNECTION_PROXY_PORT, kEdit, Shown::Disabled},
          {IDC_CONNECTION_PROXY_AUTH, kButton, Shown::Disabled},
          {IDC_CONNECTION_PROXY_LOGIN_LABEL, kStatic, Shown::Disabled},
          {IDC_CONNECTION_PROXY_LOGIN, kEdit, Shown::Disabled},
          {IDC_CONNECTION_PROXY_PASSWORD_LABEL, kStatic, Shown::Disabled},
          {IDC_CONNECTION_PROXY_PASSWORD, kEdit, Shown::Disabled}}},
        {IDD_SUMMARY,
         "summary",
         {{IDC_SUMMARY_INTRO, kStatic, Shown::Visible},
          {IDC_SUMMARY_TEXT, kEdit, Shown::Visible}}},
        {IDD_PROGRESS,
         "progress",
         {{IDC_PROGRESS_INTRO, kStatic, Shown::Visible},
          {IDC_PROGRESS_OVERALL_LABEL, kStatic, Shown::Visible},
          {IDC_PROGRESS_OVERALL, kProgress, Shown::Visible},
          {IDC_PROGRESS_STATUS, kStatic, Shown::Visible},
          {IDC_PROGRESS_FILE, kProgress, Shown::Visible},
          {IDC_PROGRESS_RETRY, kFlat, Shown::Hidden}}},
        {IDD_FINISH,
         "finish",
         {{IDC_FINISH_TEXT, kStatic, Shown::Visible},
          {IDC_FINISH_RUN_PLAYER, kButton, Shown::Visible},
          {IDC_FINISH_SHOW_INFO, kButton, Shown::Visible}}},
    };
    return pages;
}

// Kept out of pageTemplates() because the page test demands a borderless child window, while the
// frame is top-level and has a caption. Finished starts hidden, and the other buttons are on show.
const Template kFrameTemplate = {
    IDD_FRAME,
    "frame",
    {{IDC_FRAME_CANCEL, kFlat, Shown::Visible},
     {IDC_FRAME_HELP, kFlat, Shown::Visible},
     {IDC_FRAME_PREVIOUS, kFlat, Shown::Visible},
     {IDC_FRAME_NEXT, kFlat, Shown::Visible},
     {IDC_FRAME_FINISHED, kFlat, Shown::Hidden},
     {IDC_FRAME_SEPARATOR, kStatic, Shown::Visible}}};

// Does nothing beyond accepting the default focus, so the tests see the bare template and not what
// a page's own code would make of it.
INT_PTR CALLBACK plainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The test executable's own module: the resources under test are linked into it.
HINSTANCE instance() {
    return GetModuleHandleA(nullptr);
}

// Dialog units depend on the dialog's font: a horizontal unit is a quarter of its base width, a
// vertical one an eighth of its base height. With a base of 8 x 16 pixels, 307 x 178 units give
// 614 x 356 pixels. Asking the dialog itself keeps the expected size right for whichever font is
// in effect.
SIZE dialogUnitsToPixels(HWND dialog, int width, int height) {
    RECT rect = {0, 0, width, height};
    MapDialogRect(dialog, &rect);
    return SIZE{rect.right, rect.bottom};
}

SIZE clientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

// A missing control ends this helper at once, leaving the rest of the list unchecked, but the
// calling test goes on. The trace adds the control's id to each failure message.
void expectControls(HWND dialog, const std::vector<Control>& controls) {
    for (const Control& control : controls) {
        SCOPED_TRACE(control.id);
        HWND window = GetDlgItem(dialog, control.id);
        ASSERT_NE(window, nullptr);
        char className[64] = {};
        GetClassNameA(window, className, sizeof(className));
        EXPECT_EQ(lstrcmpiA(className, control.className), 0) << className;
        // The style bit is read because IsWindowVisible also requires every parent to be visible,
        // and the dialogs are still hidden when this runs; it would report every control as
        // hidden.
        const bool visible =
            (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_EQ(visible, control.shown != Shown::Hidden);
        EXPECT_EQ(IsWindowEnabled(window) != FALSE,
                  control.shown != Shown::Disabled);
    }
}

// Both id and name go into the file name, so each template gets its own picture and a later run
// overwrites the same file.
std::string screenshotPath(const Template& dialog) {
    return artifactDirectory("screenshots") + "\\dialog-" +
           std::to_string(dialog.id) + "-" + dialog.name + ".png";
}

void expectFileWritten(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
}

// Once per process: both suites below use the same classes.
void registerClassesOnce() {
    // Registering a class name a second time fails, hence the guard. The flag is set before the
    // work, so a failed registration is reported once and not tried again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // A dialog cannot be created while a control class named in its template is unknown, so the
    // list view, progress bar and flat button classes must be registered before any template is
    // loaded.
    INITCOMMONCONTROLSEX controls = {
        sizeof(controls),
        ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    ASSERT_TRUE(registerFlatButtonClass(instance()));
    WNDCLASSA host = {};
    host.lpfnWndProc = DefWindowProcA;
    host.hInstance = instance();
    // A system colour serves as a class brush when given as its index plus one.
    host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    host.lpszClassName = kHostClass;
    ASSERT_NE(RegisterClassA(&host), 0);
}

// Shared by the TEST_P test, run once per page, and the TEST_F tests, which must not call
// GetParam() as they have no parameter. GoogleTest treats the two groups as separate suites, so
// SetUpTestSuite can run twice in one process.
class DialogTemplatesTest : public ::testing::TestWithParam<Template> {
protected:
    static void SetUpTestSuite() { registerClassesOnce(); }
};

// A page is a borderless child dialog of 307 x 178 dialog units, created
// hidden, holding the controls its page talks to.
TEST_P(DialogTemplatesTest, PageLoadsAsHiddenChildWithItsControls) {
    const Template& page = GetParam();
    HWND host =
        CreateWindowExA(WS_EX_NOACTIVATE, kHostClass, page.name, WS_POPUP, 20,
                        20, 640, 420, nullptr, nullptr, instance(), nullptr);
    ASSERT_NE(host, nullptr);
    HWND dialog = CreateDialogParamA(instance(), MAKEINTRESOURCEA(page.id),
                                     host, plainDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << "template " << page.id;
    EXPECT_FALSE(IsWindowVisible(dialog));
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    // Passes only when none of these bits is set, since a border or caption would make the page
    // stand out inside the frame.
    EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
    // The client area is compared because that is the size a template states; any border would
    // come on top of it.
    const SIZE expected = dialogUnitsToPixels(dialog, 307, 178);
    const SIZE actual = clientSize(dialog);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    expectControls(dialog, page.controls);

    // The host is shrunk to the page's size before it is shown. Both windows then have to be
    // shown, as a child is not drawn while its parent is hidden.
    SetWindowPos(host, nullptr, 0, 0, actual.cx, actual.cy,
                 SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    ShowWindow(dialog, SW_SHOWNA);
    // Painting happens in answer to queued messages, so the picture is taken only after these have
    // been pumped.
    pumpMessages(20);
    const std::string path = screenshotPath(page);
    EXPECT_TRUE(saveWindowPng(dialog, path.c_str()));
    expectFileWritten(path);
    // Takes the dialog and its controls along, as they are descendants of the host.
    DestroyWindow(host);
}

// The name function makes a failing page readable in the results, with a test ending in "/license"
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Pages, DialogTemplatesTest,
                         ::testing::ValuesIn(pageTemplates()),
                         [](const ::testing::TestParamInfo<Template>& info) {
                             return std::string(info.param.name);
                         });

// The frame: a hidden, top-level window with caption, system menu and
// minimise box, 309 x 202 dialog units, with its five flat buttons.
TEST_F(DialogTemplatesTest, FrameLoadsHiddenWithItsButtons) {
    HWND frame = CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_FRAME),
                                    nullptr, plainDialogProc, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(IsWindowVisible(frame));
    const LONG style = GetWindowLongA(frame, GWL_STYLE);
    EXPECT_FALSE(style & WS_CHILD);
    // Comparing with the whole mask requires all the bits; a plain truth test would pass with just
    // one of them.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    char caption[64] = {};
    GetWindowTextA(frame, caption, sizeof(caption));
    EXPECT_STREQ(caption, "Lyrenta Installer");
    const SIZE expected = dialogUnitsToPixels(frame, 309, 202);
    const SIZE actual = clientSize(frame);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    expectControls(frame, kFrameTemplate.controls);

    ShowWindow(frame, SW_SHOWNOACTIVATE);
    pumpMessages(20);
    const std::string path = screenshotPath(kFrameTemplate);
    EXPECT_TRUE(saveWindowPng(frame, path.c_str()));
    expectFileWritten(path);
    DestroyWindow(frame);
}

// Bitmap 113 as stored: 297 x 90 pixels, 8 bits a pixel.
TEST_F(DialogTemplatesTest, LogoIsAn8BitBitmapOf297By90) {
    // LR_CREATEDIBSECTION keeps the bitmap in its stored format. Without it the image is converted
    // to the display's format, and the depth checked below would be the screen's.
    auto logo = static_cast<HBITMAP>(
        LoadImageA(instance(), MAKEINTRESOURCEA(IDB_LOGO), IMAGE_BITMAP, 0, 0,
                   LR_CREATEDIBSECTION));
    ASSERT_NE(logo, nullptr);
    DIBSECTION section = {};
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns the
    // smaller size of a BITMAP, which fails here.
    ASSERT_EQ(GetObjectA(logo, sizeof(section), &section),
              static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBmih.biBitCount, 8);
    EXPECT_EQ(section.dsBm.bmWidth, 297);
    EXPECT_EQ(section.dsBm.bmHeight, 90);
    DeleteObject(logo);
}

// A bitmap's pixels at a 32-bit depth, top row first; the bitmap is deleted.
CapturedImage pixelsOf(HBITMAP bitmap) {
    CapturedImage image;
    BITMAP size = {};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof(size), &size) == 0) {
        return image;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.bmWidth;
    // A negative height asks for rows from the top down; a positive one would deliver the picture
    // upside down for pixel(x, y).
    info.bmiHeader.biHeight = -size.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    image.reset(size.bmWidth, size.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, size.bmHeight, image.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // The fourth byte of a 32-bit BI_RGB pixel has no defined meaning. Clearing it leaves only the
    // colour to be compared.
    for (int i = 0; i < size.bmWidth * size.bmHeight; ++i) {
        image.data()[i] &= 0xFFFFFF;
    }
    DeleteObject(bitmap);
    return image;
}

// Bitmap 113 as the pages' picture control loads it.
CapturedImage logoPixels() {
    return pixelsOf(LoadBitmapA(instance(), MAKEINTRESOURCEA(IDB_LOGO)));
}

// The resource is stored run-length encoded (a third of the plain size);
// Windows reads it back to the very pixels of the plain drawing that
// res/make-logo.sh writes beside it for this test, through both ways a
// program loads a bitmap.
TEST_F(DialogTemplatesTest, LogoHasThePixelsOfThePlainDrawing) {
    const std::string plain = environmentDirectory("LYRENTA_SOURCE_DIR") +
                              "\\tests\\gui\\dialogs\\logo-uncompressed.bmp";
    // A plain file that cannot be loaded leaves `expected` empty, and the check below then prints
    // the path that was tried.
    const CapturedImage expected = pixelsOf(static_cast<HBITMAP>(LoadImageA(
        nullptr, plain.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    ASSERT_FALSE(expected.empty()) << plain;
    const CapturedImage loaded[] = {
        logoPixels(),
        pixelsOf(static_cast<HBITMAP>(LoadImageA(
            instance(), MAKEINTRESOURCEA(IDB_LOGO), IMAGE_BITMAP, 0, 0, 0))),
    };
    for (const CapturedImage& image : loaded) {
        // The sizes must match before the loop runs, as it reads both images at the same
        // coordinates.
        ASSERT_EQ(image.width(), expected.width());
        ASSERT_EQ(image.height(), expected.height());
        // Differences are counted and checked once; an expectation per pixel could print 297 x 90
        // = 26730 failures.
        int different = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != expected.pixel(x, y)) ++different;
            }
        }
        EXPECT_EQ(different, 0);
    }
}

// The icon drawn at `size` pixels over a plain `background`, as a window's
// caption or a folder list draws it; empty when it does not load.
CapturedImage iconPixels(HICON icon, int size, COLORREF background) {
    CapturedImage image;
    if (icon == nullptr) return image;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap =
        CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, size, size};
    // The background has to be there before the icon, because DrawIconEx blends the icon's
    // transparent parts with what is already in the bitmap.
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // GDI may hold drawing calls back in a batch. They must be carried out before the pixels are
    // read straight from memory.
    GdiFlush();
    image.reset(size, size);
    // `bits` belongs to the bitmap and is gone once that is deleted, so the pixels are copied out
    // first.
    const uint32_t* drawn = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < size * size; ++i) image.data()[i] = drawn[i] & 0xFFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back beforehand.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyIcon(icon);
    return image;
}

// The icon's images are stored as PNG (half the bytes of bitmaps); Windows
// draws them as the very pixels of the 32-bit bitmaps res/make-logo.sh
// writes beside them for this test, at both sizes and with their
// transparency over any background.
TEST_F(DialogTemplatesTest, IconHasThePixelsOfThePlainImages) {
    const std::string plain = environmentDirectory("LYRENTA_SOURCE_DIR") +
                              "\\tests\\gui\\dialogs\\icon-bitmaps.ico";
    for (int size : {32, 16}) {
        // Two backgrounds are needed to judge transparency: a half-transparent white pixel on
        // white looks just like an opaque one, but on the dark colour the two differ.
        for (COLORREF background : {RGB(255, 255, 255), RGB(18, 52, 86)}) {
            const CapturedImage expected =
                iconPixels(static_cast<HICON>(LoadImageA(nullptr, plain.c_str(),
                                                         IMAGE_ICON, size, size,
                                                         LR_LOADFROMFILE)),
                           size, background);
            ASSERT_FALSE(expected.empty()) << plain;
            const CapturedImage loaded =
                iconPixels(static_cast<HICON>(LoadImageA(
                               instance(), MAKEINTRESOURCEA(IDI_PROGRAM),
                               IMAGE_ICON, size, size, 0)),
                           size, background);
            ASSERT_FALSE(loaded.empty()) << size;
            int different = 0;
            int unlikeCorner = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (loaded.pixel(x, y) != expected.pixel(x, y)) {
                        ++different;
                    }
                    // The corner pixel stands for the background. If nothing were drawn, both
                    // images could agree and still be blank; more than 512 of 1024 pixels must
                    // differ from the corner at size 32, and more than 128 of 256 at size 16.
                    if (loaded.pixel(x, y) != loaded.pixel(0, 0)) {
                        ++unlikeCorner;
                    }
                }
            }
            EXPECT_EQ(different, 0) << size << " pixels";
            // Something was drawn: the emblem covers most of the square.
            EXPECT_GT(unlikeCorner, size * size / 2) << size << " pixels";
        }
    }
}

// Tells whether the whole logo lies in `screen` with its top left corner at (left, top), stopping
// at the first difference. The caller must choose a position where the logo fits, and an empty
// logo would match anywhere.
bool showsAt(const CapturedImage& screen, const CapturedImage& logo, int left,
             int top) {
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            if (screen.pixel(left + x, top + y) != logo.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// The language page's picture shows bitmap 113 whole and unscaled: every
// pixel of it appears on screen as stored.
TEST_F(DialogTemplatesTest, LanguagePageShowsTheLogoUnscaled) {
    // Checked for emptiness first, since an empty logo would be found at once and the test would
    // prove nothing.
    const CapturedImage logo = logoPixels();
    ASSERT_FALSE(logo.empty());
    HWND host =
        CreateWindowExA(WS_EX_NOACTIVATE, kHostClass, "logo", WS_POPUP, 20, 20,
                        640, 420, nullptr, nullptr, instance(), nullptr);
    HWND dialog = CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_LANGUAGE),
                                     host, plainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND picture = nullptr;
    // The picture is looked up by its kind instead of an id. A static's kind is a number in the
    // low style bits, so these are masked out and compared as a whole.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
            picture = child;
        }
    }
    ASSERT_NE(picture, nullptr);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    ShowWindow(dialog, SW_SHOWNA);
    pumpMessages(20);
    CapturedImage screen;
    ASSERT_TRUE(captureClientArea(picture, &screen));
    bool found = false;
    // Tries each position where the logo fits, as the control may be larger than the bitmap. A 300
    // x 92 picture, for example, leaves 3 tops and 4 lefts, so 12 positions. If the picture is
    // smaller than the logo no position is tried, and the failure message gives its size.
    for (int top = 0; !found && top + logo.height() <= screen.height(); ++top) {
        for (int left = 0; !found && left + logo.width() <= screen.width();
             ++left) {
            found = showsAt(screen, logo, left, top);
        }
    }
    EXPECT_TRUE(found) << "picture " << screen.width() << " x "
                       << screen.height();
    DestroyWindow(host);
}

TEST_F(DialogTemplatesTest, ExecutableCarriesIconVersionAndManifest) {
    EXPECT_NE(LoadIconA(instance(), MAKEINTRESOURCEA(IDI_PROGRAM)), nullptr);

    // Resource type 24 is RT_MANIFEST, and id 1 is the one Windows reads when it starts an
    // executable.
    HRSRC manifest =
        FindResourceA(instance(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(
        LockResource(LoadResource(instance(), manifest)));
    // Resource data carries no terminating zero, so the string is built with the resource's size.
    const std::string manifestText(text, SizeofResource(instance(), manifest));
    EXPECT_NE(manifestText.find("level=\"highestAvailable\""),
              std::string::npos);
    EXPECT_NE(manifestText.find("Microsoft.Windows.Common-Controls"),
              std::string::npos);

    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueA returns a pointer into this buffer, not a copy, so the buffer must stay alive
    // until `product` has been compared.
    std::vector<char> version(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, version.data()));
    char* product = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(version.data(),
                               "\\StringFileInfo\\040904b0\\ProductName",
                               reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ(product, "Lyrenta Setup");
}

}  // namespace
