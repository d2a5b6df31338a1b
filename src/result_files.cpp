#include "result_files.h"

#include "value_format.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using LineWriter = std::function<bool(std::FILE*)>;  // false once a write has failed

// One formatted value a write, through the stream's own buffer.
bool write_value(std::FILE* file, double value) {
    char line[longest_value_line];
    const std::size_t length = format_value_line(value, line);
    return std::fwrite(line, 1, length, file) == length;
}

bool write_positions(std::FILE* file, const ResultArrays& results) {
    for (int point = 0; point < results.point_count; ++point)
        for (int epoch = 0; epoch < results.epoch_count; ++epoch)
            for (int component = 0; component < 3; ++component)
                if (!write_value(file, results.earth_centred_positions[position_index(results, point, epoch, component)]))
                    return false;
    return true;
}

bool write_per_epoch(std::FILE* file, const ResultArrays& results, const std::vector<double>& values) {
    for (int epoch = 0; epoch < results.epoch_count; ++epoch)
        if (!write_value(file, values[static_cast<std::size_t>(epoch)])) return false;
    return true;
}

bool write_per_point_and_epoch(std::FILE* file, const ResultArrays& results, const std::vector<double>& values) {
    for (int point = 0; point < results.point_count; ++point)
        for (int epoch = 0; epoch < results.epoch_count; ++epoch)
            if (!write_value(file, values[angle_index(results, point, epoch)])) return false;
    return true;
}

constexpr std::size_t stream_buffer_bytes = 1 << 20;

// The system's reason (an errno value) when the file could not be opened, written or closed, else 0.
int write_result_file(const char* name, const LineWriter& write_lines) {
    std::FILE* file = std::fopen(name, "w");
    if (file == nullptr) return errno;
    // A larger stream buffer than the default page: the largest file then goes out in a few writes
    // instead of some six hundred. It outlives the stream, which flushes it at the close.
    const std::unique_ptr<char[]> buffer(new char[stream_buffer_bytes]);
    std::setvbuf(file, buffer.get(), _IOFBF, stream_buffer_bytes);
    int error = 0;
    if (!write_lines(file) || std::ferror(file)) error = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

int write_result_files(const ResultArrays& results) {
    const LineWriter writers[] = {
        [&](std::FILE* file) { return write_positions(file, results); },
        [&](std::FILE* file) { return write_per_epoch(file, results, results.right_ascensions); },
        [&](std::FILE* file) { return write_per_epoch(file, results, results.declinations); },
        [&](std::FILE* file) { return write_per_point_and_epoch(file, results, results.solar_incidence_angles); },
        [&](std::FILE* file) { return write_per_point_and_epoch(file, results, results.emission_angles); },
    };
    for (int i = 0; i < 5; ++i) {
        errno = 0;
        if (const int error = write_result_file(result_file_names[i], writers[i]); error != 0) {
            std::fprintf(stderr, "lunar_sweep: cannot write %s: %s\n", result_file_names[i], std::strerror(error));
            return unwritable_result_file_status;
        }
    }
    return 0;
}
