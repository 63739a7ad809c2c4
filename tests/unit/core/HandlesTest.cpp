// The owning holders close what they own exactly once, on every way out,
// and nothing they do not own.
#include "core/Handles.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Whether `handle` still names an open kernel object of this process.
bool isOpen(HANDLE handle) {
    // The answer is about the handle's value, which Windows may give to a new object once the old
    // one is closed. The tests therefore ask before anything else opens a handle.
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE newEvent() {
    // Without a name, each call makes a separate event, and the caller owns the handle.
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TEST(Handles, KernelHandleClosesWhatItOwnsOnce) {
    HANDLE raw = newEvent();
    { KernelHandle owner(raw); }
    EXPECT_FALSE(isOpen(raw)) << "closed by the destructor";

    raw = newEvent();
    HANDLE released = nullptr;
    {
        KernelHandle owner(raw);
        released = owner.release();
        EXPECT_FALSE(owner);
    }
    EXPECT_EQ(released, raw);
    EXPECT_TRUE(isOpen(raw)) << "released, so not closed";
    // release() handed ownership back to the test, so the test has to close the event itself.
    CloseHandle(raw);

    HANDLE first = newEvent();
    // Made while the first event is still open, so the two values differ and the check after
    // reset() cannot mistake one for the other.
    HANDLE second = newEvent();
    {
        KernelHandle owner(first);
        owner.reset(second);
        EXPECT_FALSE(isOpen(first)) << "reset closes the old handle";
        EXPECT_TRUE(isOpen(second));
        KernelHandle moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.get(), second);
        KernelHandle assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.get(), second);
        EXPECT_TRUE(isOpen(second)) << "moves close nothing";
    }
    EXPECT_FALSE(isOpen(second));
}

TEST(Handles, NoneIsNullOrInvalidForEachKind) {
    EXPECT_FALSE(KernelHandle());
    EXPECT_FALSE(KernelHandle(nullptr));
    EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(FindHandle());
    // An empty search holder keeps INVALID_HANDLE_VALUE, not null, because that is what a failed
    // search returns.
    EXPECT_EQ(FindHandle().get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(GdiObject());
    EXPECT_FALSE(ModuleHandle());

    // A failed search answers INVALID_HANDLE_VALUE; the holder closes
    // nothing.
    WIN32_FIND_DATAA found;
    FindHandle listing(FindFirstFileA("Z:\\lyrenta-missing\\*", &found));
    EXPECT_FALSE(listing);
}

TEST(Handles, GdiObjectDeletesItsObject) {
    HGDIOBJ brush = CreateSolidBrush(RGB(1, 2, 3));
    // GetObjectType answers 0 for a handle that names no object. Ruling that out here makes the 0
    // after the holder's end proof of the deletion.
    ASSERT_NE(GetObjectType(brush), 0u);
    { GdiObject owner(brush); }
    EXPECT_EQ(GetObjectType(brush), 0u) << "deleted with the holder";
}

}  // namespace
