#pragma once

// The few fixed English texts of start-up, shown before any catalogue exists.
constexpr char CorruptPackageText[] =
    "Warning: The install data is corrupt!,\nPlease download the installer "
    "again!";
constexpr char CorruptPackageCaption[] = "Fatal Error...";
