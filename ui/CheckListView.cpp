/*
 * Drives a check-box list view purely through window messages, so rows, ticks and selection live
 * in the control and every query asks it afresh. Row indexes come from addRow and are what the
 * tick methods take; clearRows makes earlier ones meaningless.
 */
#include "ui/CheckListView.h"

#include <commctrl.h>

#include "core/MessageBoxes.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"

namespace {

constexpr char ColumnCaption[] = "Column1";

// The state images of a check-box list view: 1 is the empty box, 2 the
// ticked one.
constexpr UINT UncheckedImage = 1;
constexpr UINT CheckedImage = 2;

}  // namespace

CheckListView::CheckListView(HWND list, const LanguageCatalog* catalog,
                             MessageBoxes& boxes)
    : list_(list), catalog_(catalog), boxes_(boxes) {
    // Mask 0 replaces every extended style, whatever the template set.
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    RECT client = {};
    GetClientRect(list_, &client);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = client.right - client.left;
    column.pszText = const_cast<char*>(ColumnCaption);
    SendMessageA(list_, LVM_INSERTCOLUMNA, 0, LPARAM(&column));
}

void CheckListView::clearRows() {
    while (SendMessageA(list_, LVM_DELETEITEM, 0, 0)) {
    }
}

int CheckListView::addRow(const char* text, LPARAM value) {
    LVITEMA row = {};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    // The current row count is the index just past the last row, so the new row goes to the end:
    // with three rows present it asks for index 3.
    row.iItem = int(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
    row.pszText = const_cast<char*>(text != nullptr ? text : "");
    row.lParam = value;
    int index = int(SendMessageA(list_, LVM_INSERTITEMA, 0, LPARAM(&row)));
    if (index == -1)
        boxes_.show(nullptr, catalogText(catalog_, KeyErrorListAdd),
                    catalogText(catalog_, KeyInstallerCaption), MB_OK);
    return index;
}

int CheckListView::selectedRow() const {
    // Starting from -1 makes the search include row 0.
    return int(SendMessageA(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

bool CheckListView::isChecked(int row) const {
    UINT state =
        UINT(SendMessageA(list_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    // The state image index sits in bits 12 to 15: a ticked row gives 0x2000, and shifted right by
    // 12 that is 2, CheckedImage.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == CheckedImage;
}

void CheckListView::setChecked(int row, bool checked) {
    LVITEMA item = {};
    // The mask limits the change to the state image, so selection and focus stay as they are.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? CheckedImage : UncheckedImage);
    SendMessageA(list_, LVM_SETITEMSTATE, row, LPARAM(&item));
}
