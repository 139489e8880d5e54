// The root of every polymorphic object of the program (views, windows, menus, submitters,
// tasks). Objects are allocated zero-filled from the memory manager (null when out of memory,
// with the error on the stack), constructed (which only installs the class), initialised by a
// separate call ending in _e that may fail, and destroyed only by dispose, which releases what
// each class owns on its way down to the root.
#pragma once

#include <cstddef>

class obc_object_class {
public:
    // A zero-filled block of the object's size; null (memory error on the stack) when short.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    obc_object_class() = default;
    obc_object_class(const obc_object_class&) = delete;
    obc_object_class& operator=(const obc_object_class&) = delete;

    // Runs the destructor and gives the block back; overrides release their own first.
    virtual void dispose();
    // Bracket work on the object; the root does nothing. Both answer the object.
    virtual obc_object_class* lock();
    virtual obc_object_class* unlock();

protected:
    // Destructors release nothing: dispose does.
    virtual ~obc_object_class() = default;
};
