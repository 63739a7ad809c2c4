#pragma once

#include <cstddef>

#include "settings/InstallOptionsNames.h"

// Every catalogue key the installer looks up, and the one table of them that
// the code and `lyrenta-pack lint` share. The keys are the language files'
// format: translators and the player's own files use exactly these names.
// Inline, as every name table's constants: one copy of each text in the
// program however many files name it (a plain constexpr array is a copy
// per file).

// Frame buttons and caption.
inline constexpr char KeyMainNext[] = "installer/main/next";
inline constexpr char KeyMainPrev[] = "installer/main/prev";
inline constexpr char KeyMainHelp[] = "installer/main/help";
inline constexpr char KeyMainClose[] = "installer/main/close";
inline constexpr char KeyMainFinished[] = "installer/main/finished";
inline constexpr char KeyTitle[] = "installer/title";
inline constexpr char KeyQuitQuery[] = "installer/quit_query";
inline constexpr char KeyQuitQueryTitle[] = "installer/quit_query_title";
// Help: an online address (only some languages have one), else the page
// written as 00.htm of the help copy.
inline constexpr char KeyUrlHelp[] = "installer/url/help";
inline constexpr char KeyHtmlHelp[] = "installer/html/help";

// Error texts and the caption of the installer's own message boxes.
inline constexpr char KeyErrorInit[] = "installer/errors/init_err";
inline constexpr char KeyErrorFatal[] = "installer/errors/fatal_err";
inline constexpr char KeyErrorListAdd[] = "installer/errors/list_add";
inline constexpr char KeyErrorSetPath[] = "installer/errors/set_path";
inline constexpr char KeyErrorSetDesc[] = "installer/errors/set_desc";
inline constexpr char KeyErrorMiscTitle[] = "installer/errors/misc_title";
// Another copy of the setup, or the uninstaller, holds the machine: the
// wizard says so and ends.
inline constexpr char KeyErrorAnotherInstallation[] =
    "installer/errors/another_installation";
inline constexpr char KeyInstallerCaption[] = "installer/lyrenta_installer";

// Page 0: language.
inline constexpr char KeyScreen0Part1[] = "installer/screen0/part1";

// Page 1: welcome, with the portal link.
inline constexpr char KeyScreen1Part1[] = "installer/screen1/part1";
inline constexpr char KeyScreen1Part2[] = "installer/screen1/part2";
inline constexpr char KeyScreen1Part3[] = "installer/screen1/part3";
inline constexpr char KeyScreen1Part4[] = "installer/screen1/part4";
inline constexpr char KeyScreen1Part5[] = "installer/screen1/part5";
inline constexpr char KeyUrlNuvexNetwork[] = "installer/url/nuvex_network";
inline constexpr char KeyNuvex[] = "nuvex";

// Page 2: licence.
inline constexpr char KeyScreen2Part1[] = "installer/screen2/part1";
inline constexpr char KeyScreen2Part2[] = "installer/screen2/part2";

// Page 3: destination and shortcuts.
inline constexpr char KeyScreen3Part1[] = "installer/screen3/part1";
inline constexpr char KeyScreen3Browse[] = "installer/screen3/browse";
inline constexpr char KeyScreen3Part2[] = "installer/screen3/part2";
inline constexpr char KeyScreen3StartMenuShortcut[] =
    "installer/screen3/startmenu_shortcut";
inline constexpr char KeyScreen3DesktopShortcut[] =
    "installer/screen3/desktop_shortcut";
inline constexpr char KeyScreen3QuickLaunchShortcut[] =
    "installer/screen3/quicklaunch_shortcut";
inline constexpr char KeyScreen3SelectDir[] = "installer/screen3/select_dir";
inline constexpr char KeyScreen3NoMkdir[] = "installer/screen3/no_mkdir";

// Page 4: file types; one name and one description per row.
inline constexpr char KeyScreen4Part1[] = "installer/screen4/part1";
inline constexpr char KeyScreen4Part2[] = "installer/screen4/part2";
inline constexpr char KeyScreen4Description[] = "installer/screen4/description";
inline constexpr char KeyScreen4MpegName[] =
    "installer/screen4/settings/mpeg_name";
inline constexpr char KeyScreen4MpegDesc[] =
    "installer/screen4/settings/mpeg_desc";
inline constexpr char KeyScreen4WavName[] =
    "installer/screen4/settings/wav_name";
inline constexpr char KeyScreen4WavDesc[] =
    "installer/screen4/settings/wav_desc";
inline constexpr char KeyScreen4OggName[] =
    "installer/screen4/settings/ogg_name";
inline constexpr char KeyScreen4OggDesc[] =
    "installer/screen4/settings/ogg_desc";
inline constexpr char KeyScreen4ModName[] =
    "installer/screen4/settings/mod_name";
inline constexpr char KeyScreen4ModDesc[] =
    "installer/screen4/settings/mod_desc";
inline constexpr char KeyScreen4CdaName[] =
    "installer/screen4/settings/cda_name";
inline constexpr char KeyScreen4CdaDesc[] =
    "installer/screen4/settings/cda_desc";
inline constexpr char KeyScreen4AutoplayName[] =
    "installer/screen4/settings/autoplay_name";
inline constexpr char KeyScreen4AutoplayDesc[] =
    "installer/screen4/settings/autoplay_desc";
inline constexpr char KeyScreen4WmaName[] =
    "installer/screen4/settings/wma_name";
inline constexpr char KeyScreen4WmaDesc[] =
    "installer/screen4/settings/wma_desc";
inline constexpr char KeyScreen4PlsName[] =
    "installer/screen4/settings/pls_name";
inline constexpr char KeyScreen4PlsDesc[] =
    "installer/screen4/settings/pls_desc";
inline constexpr char KeyScreen4SafName[] =
    "installer/screen4/settings/saf_name";
inline constexpr char KeyScreen4SafDesc[] =
    "installer/screen4/settings/saf_desc";

// Page 5: internet connection.
inline constexpr char KeyScreen5Part1[] = "installer/screen5/part1";
inline constexpr char KeyScreen5ConnectModem[] =
    "installer/screen5/connect_modem";
inline constexpr char KeyScreen5ConnectLan[] = "installer/screen5/connect_lan";
inline constexpr char KeyScreen5ConnectNotAtAll[] =
    "installer/screen5/connect_not_at_all";
inline constexpr char KeyScreen5Part2[] = "installer/screen5/part2";
inline constexpr char KeyScreen5UseProxy[] = "installer/screen5/use_proxy";
inline constexpr char KeyScreen5ProxyAddress[] =
    "installer/screen5/proxy_address";
inline constexpr char KeyScreen5ProxyPort[] = "installer/screen5/proxy_port";
inline constexpr char KeyScreen5ProxySecurity[] =
    "installer/screen5/proxy_security";
inline constexpr char KeyScreen5ProxyLogin[] = "installer/screen5/proxy_login";
inline constexpr char KeyScreen5ProxyPassword[] = "installer/screen5/proxy_pw";

// Page 6: summary. Each text brings its own tab, CRLF and empty lines; the
// two with an argument are templates with one %s.
inline constexpr char KeyScreen6Part1[] = "installer/screen6/part1";
inline constexpr char KeyScreen6InstallLanguage[] =
    "installer/screen6/install_language";
inline constexpr char KeyScreen6CloseLyrenta[] =
    "installer/screen6/close_lyrenta";
inline constexpr char KeyScreen6CloseQuickStart[] =
    "installer/screen6/close_quickstart";
inline constexpr char KeyScreen6Installation[] =
    "installer/screen6/installation";
inline constexpr char KeyScreen6InstallationDir[] =
    "installer/screen6/installation_dir";
inline constexpr char KeyScreen6WmaSupport[] = "installer/screen6/wma_support";
inline constexpr char KeyScreen6FileTypeRegistration[] =
    "installer/screen6/filetype_registration";
inline constexpr char KeyScreen6RegisterMpeg[] =
    "installer/screen6/register_mpeg";
inline constexpr char KeyScreen6RegisterWav[] =
    "installer/screen6/register_wav";
inline constexpr char KeyScreen6RegisterOgg[] =
    "installer/screen6/register_ogg";
inline constexpr char KeyScreen6RegisterMod[] =
    "installer/screen6/register_modz";
inline constexpr char KeyScreen6RegisterCda[] =
    "installer/screen6/register_cda";
inline constexpr char KeyScreen6AutoplayCds[] =
    "installer/screen6/autoplay_cds";
inline constexpr char KeyScreen6RegisterWma[] =
    "installer/screen6/register_wma";
inline constexpr char KeyScreen6RegisterPls[] =
    "installer/screen6/register_pls";
inline constexpr char KeyScreen6RegisterSaf[] =
    "installer/screen6/register_saf";
inline constexpr char KeyScreen6Shortcuts[] = "installer/screen6/shortcuts";
inline constexpr char KeyScreen6ShortcutStartMenu[] =
    "installer/screen6/shortcut_startmenu";
inline constexpr char KeyScreen6ShortcutDesktop[] =
    "installer/screen6/shortcut_desktop";
inline constexpr char KeyScreen6ShortcutQuickLaunch[] =
    "installer/screen6/shortcut_quicklaunch";

// Page 7: progress, the worker's status lines and boxes, the shortcuts'
// descriptions. "overall_prograss" and "registring_types" are spelled as
// the language files spell them.
inline constexpr char KeyScreen7Part1[] = "installer/screen7/part1";
inline constexpr char KeyScreen7OverallProgress[] =
    "installer/screen7/overall_prograss";
inline constexpr char KeyScreen7InstallingFile[] =
    "installer/screen7/installing_file";
inline constexpr char KeyScreen7ShutdownLyrenta[] =
    "installer/screen7/shutdown_lyrenta";
inline constexpr char KeyScreen7ShutdownQuickStart[] =
    "installer/screen7/shutdown_quickstart";
inline constexpr char KeyScreen7PrepareToInstall[] =
    "installer/screen7/prepare_to_install";
inline constexpr char KeyScreen7InstallingWma[] =
    "installer/screen7/installing_wma";
inline constexpr char KeyScreen7InstallingIt[] =
    "installer/screen7/installing_it";
inline constexpr char KeyScreen7RegisteringTypes[] =
    "installer/screen7/registring_types";
inline constexpr char KeyScreen7CreatingIcons[] =
    "installer/screen7/creating_icons";
inline constexpr char KeyScreen7ConfiguringRegistry[] =
    "installer/screen7/configuring_registry";
inline constexpr char KeyScreen7InstallingInterTrust[] =
    "installer/screen7/installing_intertrust";
inline constexpr char KeyScreen7FileInUse[] = "installer/screen7/file_in_use";
inline constexpr char KeyScreen7FileCreateError[] =
    "installer/screen7/file_create_error";
inline constexpr char KeyScreen7DiskMaybeFull[] =
    "installer/screen7/disk_maybe_full";
inline constexpr char KeyScreen7FileWriteError[] =
    "installer/screen7/file_write_error";
inline constexpr char KeyScreen7StartLyrenta[] =
    "installer/screen7/start_lyrenta";
inline constexpr char KeyScreen7LyrentaReadme[] =
    "installer/screen7/lyrenta_readme";
inline constexpr char KeyScreen7LyrentaWhatsNew[] =
    "installer/screen7/lyrenta_whatsnew";
inline constexpr char KeyScreen7LyrentaLicense[] =
    "installer/screen7/lyrenta_license";
inline constexpr char KeyScreen7LyrentaHotkeys[] =
    "installer/screen7/lyrenta_hotkeys";
inline constexpr char KeyScreen7LyrentaCommandLine[] =
    "installer/screen7/lyrenta_commandline";
inline constexpr char KeyScreen7LyrentaUninstall[] =
    "installer/screen7/lyrenta_uninstall";
inline constexpr char KeyScreen7MediaPlayer[] =
    "installer/screen7/media_player";
inline constexpr char KeyScreen7StartMenuError[] =
    "installer/screen7/start_menu_error";
inline constexpr char KeyScreen7NonFatalError[] =
    "installer/screen7/non_fatal_error";

// Page 8: finish.
inline constexpr char KeyScreen8Part1[] = "installer/screen8/part1";
inline constexpr char KeyScreen8RunLyrenta[] = "installer/screen8/run_lyrenta";
inline constexpr char KeyScreen8ShowInfo[] = "installer/screen8/show_info";
inline constexpr char KeyScreen8DefaultApps[] =
    "installer/screen8/default_apps";
inline constexpr char KeyScreen8WmaInstalled[] =
    "installer/screen8/wma_installed";

// Shell type names, the information page's file, the overwrite question.
inline constexpr char KeyFileTypeName[] = "installer/filetype_name";
inline constexpr char KeyPlaylistTypeName[] = "installer/pls_filetype_name";
inline constexpr char KeyReadmeName[] = "installer/readme_name";
inline constexpr char KeyOverwriteReadOnlyQuery[] =
    "installer/overwrite_ro_query";

// The uninstaller: its caption, its one question, the boxes that refuse a
// missing or damaged record (%s: the record's path) and the closing boxes.
inline constexpr char KeyUninstallerTitle[] = "uninstaller/title";
inline constexpr char KeyUninstallerQuery[] = "uninstaller/query";
inline constexpr char KeyUninstallerNoRecord[] = "uninstaller/no_record";
inline constexpr char KeyUninstallerDamagedRecord[] =
    "uninstaller/damaged_record";
inline constexpr char KeyUninstallerDone[] = "uninstaller/done";
inline constexpr char KeyUninstallerKeptFiles[] = "uninstaller/kept_files";
// A setup (or another uninstaller) is at work: nothing is removed.
inline constexpr char KeyUninstallerAnotherRunning[] =
    "uninstaller/another_running";

// When a key's text can reach the user.
enum class KeyShown {
    Always,      // some page, box, link or file shows it in any package
    WithOption,  // only while the install option `condition` is on
    // Only when the package carries the post-install program: without it
    // the end-of-install actions stop before they show anything.
    WithPostInstall,
    // Looked up to learn whether the language has it: a missing item is a
    // meaning of its own (no online help: the help copy is built instead),
    // never a key in place of a text.
    Optional,
};

struct CatalogueKey {
    const char* key;
    KeyShown shown;
    const char* condition;  // the option of WithOption; null for the others
    // 1 for a template the installer fills with one text argument: its
    // text must hold exactly one "%s" and no other conversion ("%%" is a
    // percent sign). 0 for a text shown as it stands.
    int arguments = 0;
};

// Every key above, in the order of the pages.
inline constexpr CatalogueKey catalogueKeys[] = {
    {KeyMainNext, KeyShown::Always, nullptr},
    {KeyMainPrev, KeyShown::Always, nullptr},
    {KeyMainHelp, KeyShown::Always, nullptr},
    {KeyMainClose, KeyShown::Always, nullptr},
    {KeyMainFinished, KeyShown::Always, nullptr},
    {KeyTitle, KeyShown::Always, nullptr},
    {KeyQuitQuery, KeyShown::Always, nullptr},
    {KeyQuitQueryTitle, KeyShown::Always, nullptr},
    {KeyUrlHelp, KeyShown::Optional, nullptr},
    {KeyHtmlHelp, KeyShown::Always, nullptr},
    {KeyErrorInit, KeyShown::Always, nullptr},
    {KeyErrorFatal, KeyShown::Always, nullptr},
    {KeyErrorListAdd, KeyShown::Always, nullptr},
    {KeyErrorSetPath, KeyShown::Always, nullptr},
    {KeyErrorSetDesc, KeyShown::Always, nullptr},
    {KeyErrorMiscTitle, KeyShown::Always, nullptr},
    {KeyErrorAnotherInstallation, KeyShown::Always, nullptr},
    {KeyInstallerCaption, KeyShown::Always, nullptr},
    {KeyScreen0Part1, KeyShown::Always, nullptr},
    {KeyScreen1Part1, KeyShown::Always, nullptr},
    {KeyScreen1Part2, KeyShown::Always, nullptr},
    {KeyScreen1Part3, KeyShown::Always, nullptr},
    {KeyScreen1Part4, KeyShown::Always, nullptr},
    {KeyScreen1Part5, KeyShown::Always, nullptr},
    {KeyUrlNuvexNetwork, KeyShown::Always, nullptr},
    {KeyNuvex, KeyShown::Always, nullptr},
    {KeyScreen2Part1, KeyShown::Always, nullptr},
    {KeyScreen2Part2, KeyShown::Always, nullptr},
    {KeyScreen3Part1, KeyShown::Always, nullptr},
    {KeyScreen3Browse, KeyShown::Always, nullptr},
    {KeyScreen3Part2, KeyShown::Always, nullptr},
    {KeyScreen3StartMenuShortcut, KeyShown::Always, nullptr},
    {KeyScreen3DesktopShortcut, KeyShown::Always, nullptr},
    {KeyScreen3QuickLaunchShortcut, KeyShown::Always, nullptr},
    {KeyScreen3SelectDir, KeyShown::Always, nullptr},
    {KeyScreen3NoMkdir, KeyShown::Always, nullptr},
    {KeyScreen4Part1, KeyShown::Always, nullptr},
    {KeyScreen4Part2, KeyShown::Always, nullptr},
    {KeyScreen4Description, KeyShown::Always, nullptr},
    {KeyScreen4MpegName, KeyShown::Always, nullptr},
    {KeyScreen4MpegDesc, KeyShown::Always, nullptr},
    {KeyScreen4WavName, KeyShown::Always, nullptr},
    {KeyScreen4WavDesc, KeyShown::Always, nullptr},
    {KeyScreen4OggName, KeyShown::Always, nullptr},
    {KeyScreen4OggDesc, KeyShown::Always, nullptr},
    {KeyScreen4ModName, KeyShown::Always, nullptr},
    {KeyScreen4ModDesc, KeyShown::Always, nullptr},
    {KeyScreen4CdaName, KeyShown::Always, nullptr},
    {KeyScreen4CdaDesc, KeyShown::Always, nullptr},
    {KeyScreen4AutoplayName, KeyShown::Always, nullptr},
    {KeyScreen4AutoplayDesc, KeyShown::Always, nullptr},
    {KeyScreen4WmaName, KeyShown::WithOption, OptionsAttrWma},
    {KeyScreen4WmaDesc, KeyShown::WithOption, OptionsAttrWma},
    {KeyScreen4PlsName, KeyShown::Always, nullptr},
    {KeyScreen4PlsDesc, KeyShown::Always, nullptr},
    {KeyScreen4SafName, KeyShown::WithOption, OptionsAttrSaf},
    {KeyScreen4SafDesc, KeyShown::WithOption, OptionsAttrSaf},
    {KeyScreen5Part1, KeyShown::Always, nullptr},
    {KeyScreen5ConnectModem, KeyShown::Always, nullptr},
    {KeyScreen5ConnectLan, KeyShown::Always, nullptr},
    {KeyScreen5ConnectNotAtAll, KeyShown::Always, nullptr},
    {KeyScreen5Part2, KeyShown::Always, nullptr},
    {KeyScreen5UseProxy, KeyShown::Always, nullptr},
    {KeyScreen5ProxyAddress, KeyShown::Always, nullptr},
    {KeyScreen5ProxyPort, KeyShown::Always, nullptr},
    {KeyScreen5ProxySecurity, KeyShown::Always, nullptr},
    {KeyScreen5ProxyLogin, KeyShown::Always, nullptr},
    {KeyScreen5ProxyPassword, KeyShown::Always, nullptr},
    {KeyScreen6Part1, KeyShown::Always, nullptr},
    {KeyScreen6InstallLanguage, KeyShown::Always, nullptr, 1},
    {KeyScreen6CloseLyrenta, KeyShown::Always, nullptr},
    {KeyScreen6CloseQuickStart, KeyShown::Always, nullptr},
    {KeyScreen6Installation, KeyShown::Always, nullptr},
    {KeyScreen6InstallationDir, KeyShown::Always, nullptr, 1},
    {KeyScreen6WmaSupport, KeyShown::WithOption, OptionsAttrWma},
    {KeyScreen6FileTypeRegistration, KeyShown::Always, nullptr},
    {KeyScreen6RegisterMpeg, KeyShown::Always, nullptr},
    {KeyScreen6RegisterWav, KeyShown::Always, nullptr},
    {KeyScreen6RegisterOgg, KeyShown::Always, nullptr},
    {KeyScreen6RegisterMod, KeyShown::Always, nullptr},
    {KeyScreen6RegisterCda, KeyShown::Always, nullptr},
    {KeyScreen6AutoplayCds, KeyShown::Always, nullptr},
    // The file types page clears the bits of rows it does not offer, so the
    // summary lists these only when their row was offered.
    {KeyScreen6RegisterWma, KeyShown::WithOption, OptionsAttrWma},
    {KeyScreen6RegisterPls, KeyShown::Always, nullptr},
    {KeyScreen6RegisterSaf, KeyShown::WithOption, OptionsAttrSaf},
    {KeyScreen6Shortcuts, KeyShown::Always, nullptr},
    {KeyScreen6ShortcutStartMenu, KeyShown::Always, nullptr},
    {KeyScreen6ShortcutDesktop, KeyShown::Always, nullptr},
    {KeyScreen6ShortcutQuickLaunch, KeyShown::Always, nullptr},
    {KeyScreen7Part1, KeyShown::Always, nullptr},
    {KeyScreen7OverallProgress, KeyShown::Always, nullptr},
    {KeyScreen7InstallingFile, KeyShown::Always, nullptr, 1},
    {KeyScreen7ShutdownLyrenta, KeyShown::Always, nullptr},
    {KeyScreen7ShutdownQuickStart, KeyShown::Always, nullptr},
    {KeyScreen7PrepareToInstall, KeyShown::Always, nullptr},
    {KeyScreen7InstallingWma, KeyShown::WithOption, OptionsAttrWma},
    {KeyScreen7InstallingIt, KeyShown::WithOption, OptionsAttrSaf},
    {KeyScreen7RegisteringTypes, KeyShown::Always, nullptr},
    {KeyScreen7CreatingIcons, KeyShown::Always, nullptr},
    {KeyScreen7ConfiguringRegistry, KeyShown::Always, nullptr},
    {KeyScreen7InstallingInterTrust, KeyShown::WithPostInstall, nullptr},
    {KeyScreen7FileInUse, KeyShown::Always, nullptr, 1},
    {KeyScreen7FileCreateError, KeyShown::Always, nullptr},
    {KeyScreen7DiskMaybeFull, KeyShown::Always, nullptr, 1},
    {KeyScreen7FileWriteError, KeyShown::Always, nullptr},
    {KeyScreen7StartLyrenta, KeyShown::Always, nullptr},
    {KeyScreen7LyrentaReadme, KeyShown::Always, nullptr},
    {KeyScreen7LyrentaWhatsNew, KeyShown::Always, nullptr},
    {KeyScreen7LyrentaLicense, KeyShown::Always, nullptr},
    {KeyScreen7LyrentaHotkeys, KeyShown::Always, nullptr},
    {KeyScreen7LyrentaCommandLine, KeyShown::Always, nullptr},
    {KeyScreen7LyrentaUninstall, KeyShown::Always, nullptr},
    {KeyScreen7MediaPlayer, KeyShown::Always, nullptr},
    {KeyScreen7StartMenuError, KeyShown::Always, nullptr},
    {KeyScreen7NonFatalError, KeyShown::Always, nullptr},
    {KeyScreen8Part1, KeyShown::Always, nullptr},
    {KeyScreen8RunLyrenta, KeyShown::Always, nullptr},
    {KeyScreen8ShowInfo, KeyShown::Always, nullptr},
    {KeyScreen8DefaultApps, KeyShown::Always, nullptr},
    {KeyScreen8WmaInstalled, KeyShown::WithOption, OptionsAttrWma},
    {KeyFileTypeName, KeyShown::Always, nullptr},
    {KeyPlaylistTypeName, KeyShown::Always, nullptr},
    {KeyReadmeName, KeyShown::Always, nullptr},
    {KeyOverwriteReadOnlyQuery, KeyShown::Always, nullptr, 1},
    {KeyUninstallerTitle, KeyShown::Always, nullptr},
    {KeyUninstallerQuery, KeyShown::Always, nullptr},
    {KeyUninstallerNoRecord, KeyShown::Always, nullptr, 1},
    {KeyUninstallerDamagedRecord, KeyShown::Always, nullptr, 1},
    {KeyUninstallerDone, KeyShown::Always, nullptr},
    {KeyUninstallerKeptFiles, KeyShown::Always, nullptr},
    {KeyUninstallerAnotherRunning, KeyShown::Always, nullptr},
};

constexpr size_t catalogueKeyCount =
    sizeof(catalogueKeys) / sizeof(catalogueKeys[0]);

// The language file format. Names match without regard to case; the files
// write them in lower case.
inline constexpr char LangFileSuffix[] = ".lng";
inline constexpr char LangElementTranslation[] = "Translation";
inline constexpr char LangElementLanguage[] = "Language";
inline constexpr char LangElementHelp[] = "help";
inline constexpr char LangElementLicense[] = "license";
inline constexpr char LangElementItem[] = "item";
inline constexpr char LangAttributeName[] = "name";

// The language every missing text falls back to.
inline constexpr char FallbackLanguageName[] = "english";
// The help folder of a translation without a `help` element (or an empty
// one).
inline constexpr char DefaultHelpFolder[] = "help";
// The licence of a translation without a `license` element (or an empty
// one): the English licence, so that the licence page never asks the user
// to agree to an empty box.
inline constexpr char FallbackLicenseEntry[] = "/res/license_english";

// The caption of discovery's box for a language file that does not parse;
// %s is the entry name. Fixed English: no translation is loaded yet.
inline constexpr char LangParseErrorCaption[] =
    "Error loading language file '%s'";
