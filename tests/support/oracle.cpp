/*
 * Reads recorded toolkit calls from a tab-separated file, keeping those whose first field is the
 * wanted routine, and measures how far a result lies from a reference value.
 */
#include "oracle.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "shared_data.h"

std::vector<OracleCall> oracle_calls(const std::string& routine) {
    std::vector<OracleCall> calls;
    // If the file can't be opened, the first getline fails and the list stays empty.
    std::ifstream in(shared_dir() / "golden" / "toolkit_calls_de421.tsv");
    std::string line;
    while (std::getline(in, line)) {
        OracleCall call;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) call.fields.push_back(field);
        if (!call.fields.empty() && call.fields[0] == routine) calls.push_back(std::move(call));
    }
    return calls;
}

double relative_difference(double a, double b) {
    const double scale = std::fabs(b);
    return scale == 0.0 ? std::fabs(a - b) : std::fabs(a - b) / scale;
}
