// The DAF container: file record, summary and name records, and reads of double-precision words.
//
// File record (record 1, 1024 bytes): ID word[8] ND:i32 NI:i32 internal name[60] FWARD:i32 BWARD:i32
// FREE:i32 binary format[8] NUL[603] FTP validation string[28] NUL[297]. Records are 1024 bytes,
// numbered from 1; word w (1-based) lies at byte 8(w-1). A summary is ND doubles then NI int32s packed
// two per double; summary records chain by NEXT/PREV and each is followed by its name record.
// The container knows nothing of what its arrays mean.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

struct DafSummary {
    std::vector<double> doubles;       // ND values
    std::vector<std::int32_t> ints;    // NI values
    std::string name;                  // trailing blanks removed
};

class DafFile {
public:
    // Maps the file read-only; every structural fault is reported through fail().
    static std::shared_ptr<const DafFile> open(const std::string& path);
    // The same from bytes in memory (tests, fuzzing); `name` stands in for the path in messages.
    static std::shared_ptr<const DafFile> from_bytes(std::vector<unsigned char> bytes, std::string name);

    virtual ~DafFile() = default;

    virtual const std::string& path() const = 0;
    virtual std::string type() const = 0;        // from the ID word "DAF/<type>": "SPK", "PCK", ...
    virtual int nd() const = 0;
    virtual int ni() const = 0;
    virtual const std::vector<DafSummary>& summaries() const = 0;   // in file order

    // Words first..last (1-based, inclusive). A range outside the file's data is an error
    // (SPICE(DAFBEGGTEND) when first > last, otherwise a read past the end of the file).
    virtual const double* words(std::int64_t first, std::int64_t last) const = 0;
};

}  // namespace toolkit
