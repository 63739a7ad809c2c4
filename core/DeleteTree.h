#pragma once

#include <string>

// Deletes that never go through a link. A folder that another account can
// write to may hold a junction or symbolic link that leads out of it, or
// one may be swapped in while a delete runs: a delete by path, checked
// beforehand, would then remove what lies behind the link. Every entry is
// therefore opened without following a link at its end, the name the
// system keeps for the handle (its volume's device and its path there) is
// checked against its parent's, and the entry is deleted through that
// handle. A link itself is removed as a link where the handle is the
// link; where the system opens only what a link leads to (Wine), the
// handle's name gives the link away and it is kept.

// Results of removeEntryBelow.
enum RemoveEntryResult : int {
    EntryRemoved = 0,
    EntryMissing = 1,       // nothing there (already gone)
    EntryThroughLink = -1,  // a link at the entry or on its way: kept
    EntryNotRemoved = -2,   // in use, not empty, not allowed
    EntryOtherKind = -3,    // a folder where a file was asked, or the reverse
};

enum class EntryKind { File, Folder, Either };

// Removes the file or the empty folder `path`, which lies below the folder
// `base` (the base itself may lie behind links: only what is below it is
// checked). A read-only file goes too. A link at `path` is removed as a
// link, never what it leads to.
int removeEntryBelow(const std::string& base, const std::string& path,
                     EntryKind kind);
// The same for `path` checked against the folder that holds it: a link at
// `path` itself is never followed.
int removeEntry(const std::string& path, EntryKind kind);

// Removes one entry after another, each as removeEntryBelow does, keeping
// open the folders on the way to the last one: the entries of a folder
// share the walk down to it, and a held folder is listed through its handle
// once for all its entries instead of opened, checked and listed again for
// each. Each entry is still found in its held folder's listing, opened
// without following a link, checked against that listing's file id and the
// name the held folder's name gives it, and deleted through its own handle:
// a folder on the way swapped for a link after it was opened leads
// nowhere. An entry the listing does not show (made since) is walked to
// afresh. The entry removed is never held, so a folder goes when it is
// empty; the held folders close with reset() and when the remover goes.
class EntryRemover {
public:
    EntryRemover();
    ~EntryRemover();
    EntryRemover(const EntryRemover&) = delete;
    EntryRemover& operator=(const EntryRemover&) = delete;

    int remove(const std::string& base, const std::string& path,
               EntryKind kind);
    void reset();

private:
    struct Walk;
    int removeHeld(const std::string& base, const std::string& path,
                   EntryKind kind);
    // Null when it could not be allocated: each entry then walks alone.
    Walk* walk_;
    bool listingUnsure_ = false;
};

// Results of deleteTree.
enum DeleteTreeResult : int {
    DeleteTreeDone = 0,
    DeleteTreeCannotList = -1,
    DeleteTreeFileFailed = -2,
    DeleteTreeDirectoryFailed = -3,
    // A link in the tree (or the directory itself) that could not be
    // removed as a link: it stays, and so do the folders that hold it.
    DeleteTreeLinkKept = -4,
};

// Removes a directory with everything below it, each entry through
// removeEntryBelow: a junction or link found in the tree is removed as a
// link, never gone into. Without continueOnError the first entry that
// cannot be removed ends the walk with its result; with it the walk tries
// every entry and the result is that of removing the directory itself
// (DeleteTreeLinkKept when a link kept it). The path may or may not end in
// a backslash. An empty or missing path is refused (DeleteTreeCannotList).
int deleteTree(const char* directory, bool continueOnError);
