// An environment variable a fixture points elsewhere: its value is kept when this is made and
// put back when it is destroyed (unset when it was unset or empty).
#pragma once

#include <cstdlib>
#include <string>

class environment_kept {
public:
    explicit environment_kept(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~environment_kept() {
        if (value_.empty())
            unsetenv(name_);
        else
            setenv(name_, value_.c_str(), 1);
    }
    environment_kept(const environment_kept&) = delete;
    environment_kept& operator=(const environment_kept&) = delete;

private:
    const char* name_;
    std::string value_;
};
