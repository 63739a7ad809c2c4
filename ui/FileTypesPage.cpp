#include "ui/FileTypesPage.h"

#include <commctrl.h>

#include <iterator>
#include <new>

#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "settings/InstallOptions.h"
#include "settings/InstallOptionsNames.h"

namespace {

struct FileTypeRow {
    const char* nameKey;
    const char* descriptionKey;
    uint32_t bit;
    // The install option that must be on for the row to be offered; null:
    // always offered.
    const char* option;
};

const FileTypeRow FileTypeRows[] = {
    {KeyScreen4MpegName, KeyScreen4MpegDesc, FileTypeMpeg, nullptr},
    {KeyScreen4WavName, KeyScreen4WavDesc, FileTypeWav, nullptr},
    {KeyScreen4OggName, KeyScreen4OggDesc, FileTypeOgg, nullptr},
    {KeyScreen4ModName, KeyScreen4ModDesc, FileTypeModule, nullptr},
    {KeyScreen4CdaName, KeyScreen4CdaDesc, FileTypeCdTrack, nullptr},
    {KeyScreen4AutoplayName, KeyScreen4AutoplayDesc, FileTypeAutoplay, nullptr},
    {KeyScreen4WmaName, KeyScreen4WmaDesc, FileTypeWma, OptionsAttrWma},
    {KeyScreen4PlsName, KeyScreen4PlsDesc, FileTypePlaylist, nullptr},
    {KeyScreen4SafName, KeyScreen4SafDesc, FileTypeSaf, OptionsAttrSaf},
};

bool offered(const FileTypeRow& row, const InstallOptions* options) {
    return row.option == nullptr || optionIsYes(options, row.option);
}

// The table row shown at list position `position`: rows that are not
// offered are left out of the list, so the later rows move up.
const FileTypeRow* rowAt(int position, const InstallOptions* options) {
    if (position < 0) return nullptr;
    for (const FileTypeRow& row : FileTypeRows) {
        if (!offered(row, options)) continue;
        if (position-- == 0) return &row;
    }
    return nullptr;
}

}  // namespace

FileTypesPage::FileTypesPage(InstallChoices& choices,
                             const SetupContext& context)
    : WizardPage(choices, context) {}

FileTypesPage::~FileTypesPage() = default;

void FileTypesPage::onActivate() {
    // The list's check boxes and column are set up when the page is first
    // shown, not while the wizard's first window waits for every page.
    if (!types_)
        types_.reset(new (std::nothrow) CheckListView(
            item(IDC_FILETYPES_LIST), context().catalog,
            *context().install.boxes));
    if (types_) {
        types_->clearRows();
        for (size_t index = 0; index < std::size(FileTypeRows); ++index) {
            const FileTypeRow& row = FileTypeRows[index];
            if (!offered(row, context().options)) continue;
            const int position = types_->addRow(
                catalogText(context().catalog, row.nameKey), index);
            if (position >= 0)
                types_->setChecked(position,
                                   (choices().fileTypeMask & row.bit) != 0);
        }
    }
    setItemText(IDC_FILETYPES_INTRO,
                catalogText(context().catalog, KeyScreen4Part1));
    setItemText(IDC_FILETYPES_DESCRIPTION_GROUP,
                catalogText(context().catalog, KeyScreen4Part2));
    setItemText(IDC_FILETYPES_DESCRIPTION,
                catalogText(context().catalog, KeyScreen4Description));
}

bool FileTypesPage::onNotify(const NMHDR& header) {
    if (header.idFrom != IDC_FILETYPES_LIST || header.code != LVN_ITEMCHANGED)
        return false;
    showDescription();
    return true;
}

// The selected row's description, or the hint when no row is selected.
void FileTypesPage::showDescription() {
    const FileTypeRow* row =
        types_ ? rowAt(types_->selectedRow(), context().options) : nullptr;
    setItemText(
        IDC_FILETYPES_DESCRIPTION,
        catalogText(context().catalog, row != nullptr ? row->descriptionKey
                                                      : KeyScreen4Description));
}

bool FileTypesPage::onLeave() {
    if (!types_) return true;
    uint32_t mask = 0;
    int position = 0;
    for (const FileTypeRow& row : FileTypeRows) {
        if (!offered(row, context().options)) continue;
        if (types_->isChecked(position++)) mask |= row.bit;
    }
    choices().fileTypeMask = mask;
    return true;
}
