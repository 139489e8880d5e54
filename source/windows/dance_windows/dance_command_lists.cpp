/*
 * Builds each command table by joining a window's own entries with the rows that modules have
 * registered. One static store holds the installed tables and the registered rows, so installs and
 * registrations may come in either order: each remakes the joined entries from what the store
 * holds by then. A table points straight into its list's vector.
 */
#include "dance_windows/dance_command_lists.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// The lists installed and the rows registered; the tables point into `entries`.
struct installed_list {
    CM_COMMAND_TABLE_TYPE* table;
    uint16_t list;
    const CM_COMMAND_ENTRY_TYPE* own;
    std::vector<CM_COMMAND_ENTRY_TYPE> entries;
};
struct command_lists {
    std::deque<installed_list> lists;
    std::vector<std::span<const DNC_COMMAND_ROW_TYPE>> registered;
};

command_lists& lists_get() {
    static command_lists lists;
    return lists;
}

void list_make(installed_list& installed) {
    std::vector<CM_COMMAND_ENTRY_TYPE>& entries = installed.entries;
    entries.clear();
    for (const CM_COMMAND_ENTRY_TYPE* e = installed.own; e && e->command != -1; ++e) entries.push_back(*e);
    for (std::span<const DNC_COMMAND_ROW_TYPE> rows : lists_get().registered)
        for (const DNC_COMMAND_ROW_TYPE& row : rows)
            if (row.lists & installed.list) entries.push_back(row.entry);
    entries.push_back({-1, nullptr, 0, 0});
    // Set last, since the push_backs above may move the vector's storage; an entry pointer kept
    // from before a remake may dangle.
    installed.table->entries = entries.data();
}

} // namespace

void dnc_command_list_install(CM_COMMAND_TABLE_TYPE& table, uint16_t list, const CM_COMMAND_ENTRY_TYPE* own) {
    std::deque<installed_list>& lists = lists_get().lists;
    auto found = std::find_if(lists.begin(), lists.end(), [&](const installed_list& l) { return l.table == &table; });
    installed_list& installed = found != lists.end() ? *found : lists.emplace_back();
    installed.table = &table;
    installed.list = list;
    installed.own = own;
    list_make(installed);
}

void dnc_command_rows_install(std::span<const DNC_COMMAND_ROW_TYPE> rows) {
    command_lists& lists = lists_get();
    // Rows are known by address and length, not by content, so an array altered in place and
    // registered again is not added twice.
    const bool known = std::any_of(lists.registered.begin(), lists.registered.end(), [&](auto registered) {
        return registered.data() == rows.data() && registered.size() == rows.size();
    });
    if (!known) lists.registered.push_back(rows);
    for (installed_list& installed : lists.lists) list_make(installed);
}
