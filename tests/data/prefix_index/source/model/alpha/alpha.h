// A fixture of tools/prefix_index.py: each function to be found has a prefix of its own, so a
// case the index misses drops its row; nothing named no_, xx_, yy_ or zz_ may appear.
#pragma once
#define zz_macro(x) \
    no_in_macro(x)
#include "beta/beta.h"
/* yy_commented(int); */
bool plain_declared_e(int32_t a);
DT_DATA_HNDL
above_return_type_f(int32_t a,
                    int32_t b = 3);
template <class T, class U = std::pair<int, int>> inline T templated_inline_f(U u) { return T(no_call(u)); }
[[nodiscard]] int attributed_f();
void shared_in_alpha();
extern void (*no_pointer_hook)(int);
using no_alias = void (*)(int);
constexpr size_t no_initial = size_t(8) << 2;
static_assert(sizeof(int) == 4);
const char* const no_text = "xx_in_text(";
class no_class : public no_base {
public:
    void no_member_f();
    static no_class* no_static_member_new_f();
};
struct NO_STRUCT {
    void (*no_field)(int);
    int no_method() { return no_inner_call(1); }
};
namespace no_named {
void no_in_namespace();
}
namespace {
inline void anonymous_namespace() {}
}
extern "C" {
int32_t extern_c_entry(int32_t selector);
}
