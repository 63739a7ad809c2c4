#pragma once

// The machine as a test compares it before an installation and after its
// removal: every key and value of the (redirected) registry roots and every
// folder and file below a scratch folder, one comparable text per item.

#include <map>
#include <string>

std::map<std::string, std::string> machineSnapshot(const std::string& folder);
