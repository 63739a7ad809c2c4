#pragma once

// The package entries the wizard reads besides the catalogues and the install
// options. The setup and lyrenta-pack's lint use this one list.

// A program run after the installation; its presence ends the wizard on the
// progress page.
inline constexpr char EntryPostInstall[] = "/postinstall";
// The build date, shown on the language page.
inline constexpr char EntryDate[] = "/date";
inline constexpr char EntryHelpLogo[] = "/files/images/doclogo.jpg";
// The chosen language's help page; %s is the catalogue's help folder.
inline constexpr char EntryHelpPageTemplate[] = "/files/%s/01.htm";
