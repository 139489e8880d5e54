// Helpers the view classes share.
#pragma once

#include <type_traits>

#include "view_framework/view.h"

// Runs `work` with the view current and answers what it answers.
template <class F>
auto with_current(ve_view_class* view, F work) {
    view->current_view_push_set();
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        ve_view_class::current_view_pop();
    } else {
        auto answer = work();
        ve_view_class::current_view_pop();
        return answer;
    }
}
