// The one pattern of every hook table: a struct of function pointers through which a lower
// layer reaches a higher one. The table starts with its defaults, which answer as a program
// without the higher layer; the owner installs its entries at start; tests put the defaults
// back. Several owners may fill different entries of one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace hk_detail {

// Converts to any pointer type and to nothing else.
struct any_pointer {
    template <class T>
    operator T*() const;
};

template <class T, std::size_t... I>
constexpr bool pointers_only(std::index_sequence<I...>) {
    return requires { T{(static_cast<void>(I), any_pointer{})...}; };
}

} // namespace hk_detail

template <class Table>
class hk_hook_table {
    using slot_type = uintptr_t;
    static constexpr std::size_t kSlots = sizeof(Table) / sizeof(slot_type);
    static_assert(std::is_trivially_copyable_v<Table> && sizeof(Table) == kSlots * sizeof(slot_type),
                  "a hook table holds pointers only");
    static_assert(hk_detail::pointers_only<Table>(std::make_index_sequence<kSlots>{}),
                  "a hook table holds pointers only");

public:
    constexpr explicit hk_hook_table(const Table& defaults) : defaults_(defaults), in_force_(defaults) {}

    // Every non-null entry of `given` replaces the one in force; null entries leave theirs.
    void install(const Table& given) {
        for (std::size_t i = 0; i < kSlots; ++i) {
            slot_type entry;
            std::memcpy(&entry, reinterpret_cast<const char*>(&given) + i * sizeof entry, sizeof entry);
            if (entry) std::memcpy(reinterpret_cast<char*>(&in_force_) + i * sizeof entry, &entry, sizeof entry);
        }
    }
    // Puts every default back.
    void reset() { in_force_ = defaults_; }
    // The entries in force; each is never null unless its default is.
    constexpr const Table& get() const { return in_force_; }
    // The defaults (what a program without the owner answers).
    constexpr const Table& defaults() const { return defaults_; }

private:
    Table defaults_;
    Table in_force_;
};
