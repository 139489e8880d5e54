// One alert telling of several files, each by its name and its folder ("“name” in folder"), as
// many as the alert holds and how many more: the documents a start cannot reopen, the recovery
// copies it tells of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The texts of the alert (string numbers, each with its text for when the strings are missing):
// `one` ("%s", "%s": the name, the folder) when one file is told, else `several` ("%ld", "%s":
// how many, the list), the list made of `each` ("%s", "%s") joined by "; ", the files of one
// folder together and named by DC_STRING_PLACE_NAME ("%s") but the last, then `more` ("%ld")
// when not all fit.
constexpr int32_t DC_STRING_PLACE_NAME = 15181;

struct DC_PLACES_ALERT_TEXTS {
    int32_t one;
    const char* one_text;
    int32_t several;
    const char* several_text;
    int32_t each;
    const char* each_text;
    int32_t more;
    const char* more_text;
};

class dc_places_alert_class {
public:
    explicit dc_places_alert_class(const DC_PLACES_ALERT_TEXTS& texts) : texts_(texts) {}
    // Adds the file (names in the host's bytes); both are shortened in their middle to fit.
    void add(const char* name, const char* folder);
    // Whether no file was added.
    bool empty() const { return places_.empty(); }
    // Shows the alert (nothing when no file was added).
    void tell() const;

private:
    struct place_type {
        std::string name, folder;
    };
    DC_PLACES_ALERT_TEXTS texts_;
    std::vector<place_type> places_;
};
