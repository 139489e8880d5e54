// The fixture's second header: shared_ is declared in both.
#pragma once
void shared_in_beta();
