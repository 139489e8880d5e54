/*
 * Takes and returns object memory through the memory manager.
 */
#include "core/object_class.h"

#include <cstdint>

#include "core/memory_manager.h"

// Since this is noexcept, a null result makes new skip the constructor and yield null.
void* obc_object_class::operator new(std::size_t size) noexcept { return mm_pointer_create_clear_f(int32_t(size)); }

void obc_object_class::operator delete(void* block) noexcept { mm_pointer_dispose(static_cast<char*>(block)); }

void obc_object_class::dispose() { delete this; }

obc_object_class* obc_object_class::lock() { return this; }

obc_object_class* obc_object_class::unlock() { return this; }
