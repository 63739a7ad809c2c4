#pragma once

// The few fixed English texts of start-up, shown before any catalogue exists.
constexpr char CorruptPackageText[] =
    "Warning: The install data is corrupt!,\nPlease download the installer "
    "again!";
constexpr char CorruptPackageCaption[] = "Fatal Error...";

// "/LOG=" naming a file inside the installation folder (the record,
// uninstall.exe, an installed file): the log would destroy it. Shown by the
// wizard and by the uninstaller before anything is written; "/S" only ends
// with the exit code of a failure.
constexpr char LogInInstallationText[] =
    "The log file %s lies in the installation folder: writing it would "
    "destroy the installation's own files.\nChoose a log file outside that "
    "folder.";
constexpr char LogInInstallationCaption[] = "Lyrenta Setup";

// The wizard's box when another installation runs, for a catalogue that
// lacks "installer/errors/another_installation".
constexpr char AnotherInstallationText[] =
    "Another installation or removal of Lyrenta is running on this "
    "computer.\r\nPlease wait until it has finished, then start the "
    "installer again.";
