// Any bytes as an install record: the reader refuses or reads, every item
// it reads writes back to a line that reads as the same item, and the plan
// over the items neither crashes nor acts outside its scope.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/InstallRecord.h"
#include "uninstall/RemovalPlan.h"

namespace {

// Everything exists, unchanged since the record was written.
class EverythingThere : public MachineState {
public:
    explicit EverythingThere(const std::vector<RecordItem>& items)
        : items_(items) {}
    PathState pathState(const std::string& path) override {
        PathState state;
        for (const RecordItem& item : items_) {
            if (item.path != path) continue;
            state.exists = true;
            state.size = item.size;
            state.time = item.time;
        }
        return state;
    }
    bool readValue(RecordRoot, const std::string&, const std::string&,
                   RecordValue* value) override {
        *value = RecordValue{1, "x"};
        return true;
    }

private:
    const std::vector<RecordItem>& items_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<RecordItem> items;
    int badLine = 0;
    if (parseInstallRecord(text, &items, &badLine) != RecordRead) return 0;
    for (const RecordItem& item : items) {
        std::string line = formatRecordLine(item);
        line.pop_back();
        RecordItem again;
        if (!parseRecordLine(line, &again) ||
            formatRecordLine(again) != line + "\n")
            std::abort();
    }
    RemovalScope scope;
    scope.installDir = "C:\\Apps\\Lyrenta";
    scope.linkFolders = {"C:\\Menu\\Programs\\Lyrenta", "C:\\Desktop"};
    scope.programGroup = "C:\\Menu\\Programs\\Lyrenta";
    scope.startMenu = "C:\\Menu";
    scope.sharedLibraries = {"C:\\windows\\system32\\msvcrt.dll"};
    EverythingThere machine(items);
    RemovalPlan plan;
    if (planRemoval(items, scope, machine, &plan, nullptr) != PlanReady)
        return 0;
    for (const RemovalStep& step : plan.steps) {
        if (step.action != RemovalStep::RemoveFile &&
            step.action != RemovalStep::RemoveFolder)
            continue;
        // Whatever the record said, files and folders lie in the scope.
        if (!isPlainPathBelow(step.path, scope.installDir, nullptr) &&
            !isPlainPathBelow(step.path, scope.startMenu, nullptr) &&
            !isPlainPathBelow(step.path, "C:\\Desktop", nullptr))
            std::abort();
    }
    return 0;
}
