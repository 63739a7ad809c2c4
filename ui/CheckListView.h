#pragma once

#include <windows.h>

class LanguageCatalog;
class MessageBoxes;

// A one-column list view with a check box in front of every row, as the
// destination and file types pages use it. It holds only the window handle
// and does not own the window; the page that made it keeps it for the
// page's life.
class CheckListView {
public:
    // Gives the list view exactly check boxes and full-row selection, and
    // one column (caption "Column1") as wide as the list's client area.
    // `catalog` gives the text of the box about a row that cannot be added,
    // shown through `boxes`.
    CheckListView(HWND list, const LanguageCatalog* catalog,
                  MessageBoxes& boxes);
    virtual ~CheckListView() = default;
    CheckListView(const CheckListView&) = delete;
    CheckListView& operator=(const CheckListView&) = delete;

    HWND window() const { return list_; }

    // Deletes row 0 until the list view refuses, which empties it.
    void clearRows();
    // Appends a row with `text` and `value` as its item data; returns its
    // index. When the list view refuses, tells the user (the list_add
    // message) and returns -1.
    int addRow(const char* text, LPARAM value);
    // The first selected row, or -1.
    int selectedRow() const;
    // Whether the row's check box is ticked.
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);

private:
    HWND list_;
    const LanguageCatalog* catalog_;
    MessageBoxes& boxes_;
};
