#pragma once

// Where the catalogue shows its fixed-English message boxes (a language file
// that does not parse). The setup shows a real box without owner and with an
// OK button; tests and the pack tool put in a sink of their own, so that a
// box is observed without anybody clicking it.
class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    virtual void showMessageBox(const char* caption, const char* text) = 0;
};

// The platform's sink: MessageBoxA on Windows, a line on stderr elsewhere.
MessageBoxSink& defaultMessageBoxSink();

// What discovery passes over, for tools that report on a package. The setup
// uses none.
class LanguageDiscoveryObserver {
public:
    virtual ~LanguageDiscoveryObserver() = default;
    // `fileName` does not parse; `text` is the text of the box just shown.
    virtual void languageFileRefused(const char* fileName,
                                     const char* text) = 0;
    // `fileName` defines `language`, which `listedFileName` (earlier in the
    // package) defines already; this file's translation is never offered.
    virtual void languageRepeated(const char* fileName, const char* language,
                                  const char* listedFileName) = 0;
};
