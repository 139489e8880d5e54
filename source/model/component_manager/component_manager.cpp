#include "component_manager/component_manager.h"

#include <cstring>

cca_version_class::cca_version_class(uint16_t major, uint16_t minor, uint16_t third, uint16_t fourth,
                                     const char* info_text)
    : major_number(major), minor_number(minor), third_number(third), fourth_number(fourth), info() {
    if (info_text) std::strncpy(info, info_text, sizeof info - 1);
}

cca_version_class::cca_version_class(uint16_t major, uint16_t minor, const char* info_text)
    : cca_version_class(major, minor, 0, 0, info_text) {}

cca_version_class::cca_version_class(uint16_t major, uint16_t minor)
    : cca_version_class(major, minor, 0, 0, k_null_version_info) {}

int32_t cca_version_class::version() const { return major_number * 256 + minor_number; }

bool cca_version_class::operator==(const cca_version_class& other) const {
    return version() == other.version() && is_info_equal_f(other);
}

bool cca_version_class::is_info_equal_f(const cca_version_class& other) const {
    return std::strncmp(info, other.info, sizeof info) == 0;
}

const cca_version_class k_null_version(0, 0);
