#pragma once

// Results of deleteTree.
enum DeleteTreeResult : int {
    DeleteTreeDone = 0,
    DeleteTreeCannotList = -1,
    DeleteTreeFileFailed = -2,
    DeleteTreeDirectoryFailed = -3,
};

// Removes a directory with everything below it. Without continueOnError the
// first entry that cannot be removed ends the walk with its result; with it
// the walk tries every entry and the result is that of removing the
// directory itself. The path may or may not end in a backslash.
// An empty or missing path is refused (DeleteTreeCannotList).
int deleteTree(const char* directory, bool continueOnError);
