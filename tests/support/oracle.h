// The real toolkit's answers, one call a line, from golden/toolkit_calls_de421.tsv.
#pragma once

#include <string>
#include <vector>

struct OracleCall {
    std::vector<std::string> fields;  // fields[0] is the routine: rpd, dpr, str2et, spkpos, ...
    double number(std::size_t i) const { return std::stod(fields.at(i)); }
};

// Every record of that routine; empty when the shared data are absent.
std::vector<OracleCall> oracle_calls(const std::string& routine);

// |a - b| relative to |b| (absolute when b is 0).
double relative_difference(double a, double b);
