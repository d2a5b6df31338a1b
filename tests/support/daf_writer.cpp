/*
 * Turns segments of Chebyshev records into the bytes of a DAF file held in memory. spk_image and
 * pck_image reduce their segments to one general form, and daf_image gathers all the data first,
 * because the summaries need each segment's addresses and the file record needs the first free
 * one. An empty list, uneven records, differing id counts or too many segments throw
 * std::invalid_argument. Numbers are copied in the host's byte order, so the little-endian label
 * holds on a little-endian host.
 */
#include "daf_writer.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t record_bytes = 1024;
constexpr std::size_t first_data_word = 3 * 128 + 1;  // after the file, summary and name records

constexpr unsigned char ftp_validation[28] = {0x46, 0x54, 0x50, 0x53, 0x54, 0x52, 0x3A, 0x0D, 0x3A, 0x0A,
                                              0x3A, 0x0D, 0x0A, 0x3A, 0x0D, 0x00, 0x3A, 0x81, 0x3A, 0x10,
                                              0xCE, 0x3A, 0x45, 0x4E, 0x44, 0x46, 0x54, 0x50};

void put_int(std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
void put_double(std::vector<unsigned char>& b, std::size_t at, double v) { std::memcpy(&b[at], &v, 8); }
// Writes exactly n bytes, padding with blanks or cutting off what is too long.
void put_text(std::vector<unsigned char>& b, std::size_t at, const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) b[at + i] = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
}

// Records then directory.
std::vector<double> segment_words(const ChebyshevSegmentImage& s) {
    std::vector<double> words;
    const std::size_t size = s.records.empty() ? 0 : s.records.front().size();
    for (const auto& r : s.records) {
        if (r.size() != size) throw std::invalid_argument("records of one segment differ in length");
        words.insert(words.end(), r.begin(), r.end());
    }
    // A directory given by the caller goes in unchanged. Even without records these four words are
    // written, so a segment's address range is never empty.
    const std::array<double, 4> directory =
        s.directory.value_or(std::array<double, 4>{s.init, s.interval, static_cast<double>(size),
                                                   static_cast<double>(s.records.size())});
    words.insert(words.end(), directory.begin(), directory.end());
    return words;
}

}  // namespace

std::vector<unsigned char> daf_image(const std::string& type, const std::vector<ChebyshevSegmentImage>& segments) {
    if (segments.empty()) throw std::invalid_argument("a DAF image needs a segment");
    const int nd = 2;
    const int ni = static_cast<int>(segments.front().ids.size()) + 2;
    // Two integers share a word, rounded up: SPK has ni = 6 and PCK ni = 5, and both come to 2 + 3
    // = 5 words, so 125 / 5 = 25 segments fit.
    const std::size_t summary_words = static_cast<std::size_t>(nd + (ni + 1) / 2);
    if (segments.size() > (128 - 3) / summary_words) throw std::invalid_argument("too many segments for one record");

    std::vector<double> data;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    for (const auto& s : segments) {
        if (static_cast<int>(s.ids.size()) + 2 != ni) throw std::invalid_argument("segments differ in NI");
        const auto words = segment_words(s);
        const auto begin = static_cast<std::int32_t>(first_data_word + data.size());
        // Addresses count from 1 and include both ends: a first segment of 18 words takes 385 to
        // 402, and the next starts at 403.
        ranges.emplace_back(begin, static_cast<std::int32_t>(begin + words.size() - 1));
        data.insert(data.end(), words.begin(), words.end());
    }

    const std::size_t records = 3 + (data.size() + 127) / 128;
    std::vector<unsigned char> b(records * record_bytes, 0);
    put_text(b, 0, "DAF/" + type, 8);
    put_int(b, 8, nd);
    put_int(b, 12, ni);
    put_text(b, 16, "fixture written by the tests", 60);
    put_int(b, 76, 2);
    put_int(b, 80, 2);
    put_int(b, 84, static_cast<std::int32_t>(first_data_word + data.size()));
    put_text(b, 88, "LTL-IEEE", 8);
    std::memcpy(&b[699], ftp_validation, sizeof ftp_validation);

    const std::size_t summaries = record_bytes, names = 2 * record_bytes;
    put_double(b, summaries, 0.0);
    put_double(b, summaries + 8, 0.0);
    put_double(b, summaries + 16, static_cast<double>(segments.size()));
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const auto& s = segments[k];
        const std::size_t at = summaries + 24 + 8 * summary_words * k;
        put_double(b, at, s.start);
        put_double(b, at + 8, s.stop);
        std::vector<std::int32_t> ints = s.ids;
        ints.push_back(ranges[k].first);
        ints.push_back(ranges[k].second);
        // The integers follow the two doubles at 4 bytes each; with an odd ni the last half word
        // stays zero.
        for (std::size_t i = 0; i < ints.size(); ++i) put_int(b, at + 16 + 4 * i, ints[i]);
        // Names use the same spacing as the summaries, which is how name k is matched to summary
        // k.
        put_text(b, names + 8 * summary_words * k, s.name, 8 * summary_words);
    }
    // Word 385 is byte (385 - 1) * 8 = 3072, the start of the fourth record.
    for (std::size_t w = 0; w < data.size(); ++w) put_double(b, 3 * record_bytes + 8 * w, data[w]);
    return b;
}

std::vector<unsigned char> spk_image(const std::vector<SpkSegmentImage>& segments) {
    std::vector<ChebyshevSegmentImage> general;
    for (const auto& s : segments)
        general.push_back({{s.target, s.centre, s.frame, s.type}, s.start, s.stop, s.init, s.interval, s.records,
                           s.directory, "SPK FIXTURE"});
    return daf_image("SPK", general);
}

std::vector<unsigned char> pck_image(const std::vector<PckSegmentImage>& segments) {
    std::vector<ChebyshevSegmentImage> general;
    for (const auto& s : segments)
        general.push_back({{s.class_id, s.reference_frame, s.type}, s.start, s.stop, s.init, s.interval, s.records,
                           s.directory, "PCK FIXTURE"});
    return daf_image("PCK", general);
}
