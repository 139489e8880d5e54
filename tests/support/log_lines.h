// What an operation wrote in the program's log ("ZV log 2"): the lines added since a mark.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "core/error_manager.h"

class log_lines {
public:
    // Marks the log's present end.
    log_lines() { start_ = all().size(); }
    // The lines added since the mark, in order.
    std::vector<std::string> added() const {
        std::vector<std::string> lines = all();
        return start_ < lines.size() ? std::vector<std::string>(lines.begin() + long(start_), lines.end())
                                     : std::vector<std::string>{};
    }
    // Whether one added line begins with the text.
    bool has_line_starting_f(const std::string& text) const {
        for (const std::string& line : added())
            if (line.rfind(text, 0) == 0) return true;
        return false;
    }

private:
    static std::vector<std::string> all() {
        std::vector<std::string> lines;
        std::ifstream in(em_log_path_get_f());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    size_t start_ = 0;
};
