// Zelvatrope: the application's entry.
#include "app/startup.h"

int main() { apl_application_main(); }
