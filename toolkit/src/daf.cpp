// DAF reader over a read-only image of the file: the file record and the summary chain are checked and
// parsed when the file is opened; data words are handed out straight from the image.
#include "daf.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "errors.h"

namespace toolkit {
namespace {

// Both the header integers and the doubles returned by words() are read without byte swapping.
static_assert(std::endian::native == std::endian::little, "the reader takes LTL-IEEE words as they lie");

constexpr std::size_t record_bytes = 1024;
// A record is 128 words of 8 bytes. Three of them are control words in a summary record, which
// leaves the 125 of max_summary_size.
constexpr std::int64_t words_per_record = 128;
constexpr int max_nd = 124, min_ni = 2, max_ni = 250, max_summary_size = 125;

// Bytes 699..726 of the file record; a text-mode transfer would have changed some of them.
constexpr unsigned char ftp_validation[28] = {0x46, 0x54, 0x50, 0x53, 0x54, 0x52, 0x3A, 0x0D, 0x3A, 0x0A,
                                              0x3A, 0x0D, 0x0A, 0x3A, 0x0D, 0x00, 0x3A, 0x81, 0x3A, 0x10,
                                              0xCE, 0x3A, 0x45, 0x4E, 0x44, 0x46, 0x54, 0x50};
constexpr std::size_t ftp_offset = 699;

// The fields have a fixed width and no terminator, so the length is passed in and the blank or NUL
// padding is cut off. A field of padding alone becomes an empty string.
std::string text_field(const unsigned char* p, std::size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// memcpy reads the value without needing an aligned address or breaking the aliasing rules.
std::int32_t int_at(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

double double_at(const unsigned char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The file's bytes: a read-only mapping or a buffer in memory.
struct Image {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    // size must stay the mapped length, as the destructor passes it to munmap.
    void* mapping = nullptr;             // munmap'd on destruction when set
    std::vector<unsigned char> buffer;   // owns the bytes when not mapped

    Image() = default;
    // A copy would unmap the same pages a second time, so an Image is held and handed on through a
    // unique_ptr.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() {
        if (mapping) munmap(mapping, size);
    }
};

// Parses everything except the data words while being constructed, so the const accessors only
// return stored members. It owns the image, and the pointers from words() go stale when the object
// is destroyed.
class ImageDaf final : public DafFile {
public:
    ImageDaf(std::unique_ptr<Image> image, std::string path) : image_(std::move(image)), path_(std::move(path)) {
        // The order is fixed: the file record supplies nd_, ni_ and forward_, from which the
        // summaries are located and sized.
        read_file_record();
        read_summaries();
    }

    const std::string& path() const override { return path_; }
    std::string type() const override { return type_; }
    int nd() const override { return nd_; }
    int ni() const override { return ni_; }
    const std::vector<DafSummary>& summaries() const override { return summaries_; }

    const double* words(std::int64_t first, std::int64_t last) const override {
        // A trailing piece shorter than 8 bytes does not count: 1030 bytes hold 128 words.
        const auto available = static_cast<std::int64_t>(image_->size / 8);
        if (first > last) {
            Trace here("read_daf_words");
            fail("SPICE(DAFBEGGTEND)", "The beginning address " + std::to_string(first) +
                                           " exceeds the ending address " + std::to_string(last) +
                                           " of a read from the DAF " + path_ + ".");
        }
        if (first < 1) {
            Trace here("read_daf_words");
            fail("SPICE(DAFNOSUCHADDR)", "Word address " + std::to_string(first) + " requested from the DAF " + path_ +
                                             " is not positive: words are numbered from 1.");
        }
        if (last > available) {
            // The code the toolkit gives for a file cut short inside a segment.
            Trace here("read_daf_words");
            fail("SPICE(DAFBEGGTEND)", "The DAF " + path_ + " ends after word " + std::to_string(available) +
                                           ", before word " + std::to_string(last) + " of the range " +
                                           std::to_string(first) + ".." + std::to_string(last) +
                                           " requested: the file is truncated or a segment address is wrong.");
        }
        // Addresses start at 1 and include the file record, so word 129 lies 1024 bytes in, at the
        // start of record 2.
        return reinterpret_cast<const double*>(image_->data) + (first - 1);
    }

private:
    // Rounds up, so a partial last record counts: 2500 bytes make 3 records, although
    // whole_record(3) is false because it would need 3072.
    std::int64_t record_count() const { return static_cast<std::int64_t>((image_->size + record_bytes - 1) / record_bytes); }
    // No bounds check is made here; callers first test the image size or go through
    // check_summary_record.
    const unsigned char* record(std::int64_t r) const { return image_->data + (r - 1) * record_bytes; }
    bool whole_record(std::int64_t r) const {
        return r >= 1 && static_cast<std::size_t>(r) * record_bytes <= image_->size;
    }

    [[noreturn]] void bad(const std::string& code, const std::string& what) const {
        fail(code, "The file " + path_ + " is not a usable DAF: " + what);
    }

    void read_file_record() {
        // The fixed offsets read below all lie within the first 1024 bytes, so this one test
        // covers them. It also has to precede any access, because data is null for a file too
        // short to be mapped.
        if (image_->size < record_bytes)
            bad("SPICE(DAFREADFAIL)", "it holds " + std::to_string(image_->size) +
                                          " bytes, fewer than the 1024 of its file record.");
        const unsigned char* r = record(1);
        const std::string id = text_field(r, 8);
        if (id.rfind("DAF/", 0) != 0) bad("SPICE(NOTADAFFILE)", "its ID word is '" + id + "', not 'DAF/<type>'.");
        // The type is whatever follows "DAF/", with padding already trimmed: "DAF/SPK " gives
        // "SPK".
        type_ = id.substr(4);

        // The format is settled before any integer is read, since int_at would return nonsense
        // from big-endian bytes.
        const std::string format = text_field(r + 88, 8);
        if (format == "BIG-IEEE")
            bad("SPICE(UNSUPPORTEDBFF)", "its binary file format is BIG-IEEE (big-endian), which this reader does "
                                         "not support; convert it to LTL-IEEE.");
        if (format != "LTL-IEEE") bad("SPICE(UNSUPPORTEDBFF)", "its binary file format '" + format + "' is not LTL-IEEE.");
        if (std::memcmp(r + ftp_offset, ftp_validation, sizeof ftp_validation) != 0)
            bad("SPICE(FILECORRUPTED)", "its FTP validation string is damaged, as by a transfer in text mode.");

        nd_ = int_at(r + 8);
        ni_ = int_at(r + 12);
        // The separate limits are tested before the sum, so absurd values cannot overflow it. NI
        // of at least 2 also makes the summary size at least 1, and read_summaries divides by it.
        if (nd_ < 0 || nd_ > max_nd || ni_ < min_ni || ni_ > max_ni || summary_size() > max_summary_size)
            bad("SPICE(BADSUMMARYSIZE)", "its summary format ND = " + std::to_string(nd_) + ", NI = " +
                                             std::to_string(ni_) + " is out of range.");
        forward_ = int_at(r + 76);
        // The backward pointer is only checked; reading follows the forward chain.
        const std::int32_t backward = int_at(r + 80);
        check_summary_record(forward_, "the first summary record (FWARD)");
        check_summary_record(backward, "the last summary record (BWARD)");
    }

    // Integers are packed two to a word, rounded up: ND = 2 and NI = 6 give 2 + 3 = 5 words, and
    // NI = 5 gives 5 as well.
    int summary_size() const { return nd_ + (ni_ + 1) / 2; }

    // A summary record must lie wholly in the file, with its name record after it.
    void check_summary_record(std::int64_t r, const std::string& what) const {
        // The summary record must be complete, but the name record after it may be cut short by
        // the end of the file; read_summary_record allows for that.
        if (r < 2 || !whole_record(r) || r + 1 > record_count())
            bad("SPICE(BADRECORDPOINTER)", what + " is record " + std::to_string(r) + ", but the file has " +
                                               std::to_string(record_count()) + " records.");
    }

    // NEXT, PREV and NSUM are stored as doubles; anything not a whole number in range is damage.
    std::int64_t control_word(const unsigned char* p, std::int64_t low, std::int64_t high, std::int64_t r,
                              const char* what) const {
        const double v = double_at(p);
        // The test is made on the double, so NaN and out-of-range values are refused before the
        // cast. The bounds protect the callers: NEXT stays within the file and NSUM within one
        // record.
        if (!(v >= static_cast<double>(low) && v <= static_cast<double>(high)) || v != std::floor(v))
            bad("SPICE(BADSUMMARYRECORD)", std::string("the ") + what + " of summary record " + std::to_string(r) +
                                               " is " + std::to_string(v) + ", outside " + std::to_string(low) +
                                               ".." + std::to_string(high) + ".");
        return static_cast<std::int64_t>(v);
    }

    void read_summaries() {
        const int ss = summary_size();
        // With 5-word summaries this is 125 / 5 = 25 per record.
        const std::int64_t per_record = (words_per_record - 3) / ss;
        const std::int64_t records = record_count();
        // Records are numbered from 1, hence the extra element; slot 0 stays unused because 0 ends
        // the chain.
        std::vector<bool> visited(static_cast<std::size_t>(records) + 1, false);
        for (std::int64_t r = forward_; r != 0;) {
            check_summary_record(r, "a summary record (NEXT)");
            // Refusing a record already seen guarantees the loop ends, since the file has finitely
            // many records. The index is in range because check_summary_record has just passed r.
            if (visited[static_cast<std::size_t>(r)])
                bad("SPICE(BADSUMMARYCHAIN)", "its summary records form a loop at record " + std::to_string(r) + ".");
            visited[static_cast<std::size_t>(r)] = true;
            const unsigned char* s = record(r);
            const std::int64_t next = control_word(s, 0, records, r, "NEXT pointer");
            // The count is the third control word, at byte 16.
            const std::int64_t count = control_word(s + 16, 0, per_record, r, "summary count (NSUM)");
            read_summary_record(s, count, r);
            r = next;
        }
    }

    void read_summary_record(const unsigned char* s, std::int64_t count, std::int64_t r) {
        const int ss = summary_size();
        // A name takes as many bytes as its summary, so one stride serves both records: 40 bytes
        // for 5-word summaries.
        const std::size_t name_bytes = static_cast<std::size_t>(8 * ss);
        const unsigned char* names = record(r + 1);
        // Record r + 1 begins at byte r * 1024, so this is what the file holds from there to its
        // end. It cannot wrap below zero, as check_summary_record made sure that record at least
        // begins within the file.
        const std::size_t names_available = image_->size - static_cast<std::size_t>(r) * record_bytes;
        for (std::int64_t k = 0; k < count; ++k) {
            // The summaries follow three 8-byte control words; with a 40-byte stride the second
            // one starts at byte 64.
            const unsigned char* p = s + 24 + static_cast<std::size_t>(k) * name_bytes;
            DafSummary summary;
            summary.doubles.resize(static_cast<std::size_t>(nd_));
            for (int i = 0; i < nd_; ++i) summary.doubles[static_cast<std::size_t>(i)] = double_at(p + 8 * i);
            summary.ints.resize(static_cast<std::size_t>(ni_));
            // The integers start right after the ND doubles, at byte 16 of the summary when ND is
            // 2.
            for (int i = 0; i < ni_; ++i) summary.ints[static_cast<std::size_t>(i)] = int_at(p + 8 * nd_ + 4 * i);
            const std::size_t offset = static_cast<std::size_t>(k) * name_bytes;
            // A name wholly beyond the end of the file stays empty, and one cut by the end keeps
            // the bytes that are there. Neither is treated as an error.
            if (offset < names_available)
                summary.name = text_field(names + offset, std::min(name_bytes, names_available - offset));
            summaries_.push_back(std::move(summary));
        }
    }

    std::unique_ptr<Image> image_;
    std::string path_;
    std::string type_;
    int nd_ = 0, ni_ = 0;
    std::int64_t forward_ = 0;
    std::vector<DafSummary> summaries_;
};

std::unique_ptr<Image> map_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("SPICE(FILEOPENFAILED)", "The DAF " + path + " could not be opened: " + std::strerror(errno) + ".");
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is saved before the descriptor is released.
        const int e = errno;
        ::close(fd);
        fail("SPICE(FILEOPENFAILED)", "The size of the DAF " + path + " could not be read: " + std::strerror(e) + ".");
    }
    auto image = std::make_unique<Image>();
    image->size = static_cast<std::size_t>(st.st_size);
    // An empty or sub-record file is rejected by the file record check; nothing to map.
    if (image->size >= record_bytes) {
        // The mapping stays valid after the descriptor is closed, so no descriptor is held for as
        // long as the file is in use.
        void* p = mmap(nullptr, image->size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            const int e = errno;
            ::close(fd);
            fail("SPICE(FILEOPENFAILED)", "The DAF " + path + " could not be mapped: " + std::strerror(e) + ".");
        }
        // Setting mapping hands the pages to the Image destructor; until then nothing would unmap
        // them.
        image->mapping = p;
        image->data = static_cast<const unsigned char*>(p);
    }
    ::close(fd);
    return image;
}

}  // namespace

std::shared_ptr<const DafFile> DafFile::open(const std::string& path) {
    Trace here("open_daf");
    auto image = map_file(path);
    return std::make_shared<ImageDaf>(std::move(image), path);
}

std::shared_ptr<const DafFile> DafFile::from_bytes(std::vector<unsigned char> bytes, std::string name) {
    Trace here("open_daf");
    auto image = std::make_unique<Image>();
    // The bytes are moved in before data is taken, so data points at the storage this Image owns.
    // The buffer must not be resized afterwards, or data would dangle.
    image->buffer = std::move(bytes);
    // Whole words must be 8-byte aligned for words(); operator new gives at least that.
    image->data = image->buffer.data();
    image->size = image->buffer.size();
    // mapping stays null here, so the destructor skips munmap and the vector frees the bytes. The
    // same constructor checks apply, and an empty vector fails the size test as a short file does.
    return std::make_shared<ImageDaf>(std::move(image), std::move(name));
}

}  // namespace toolkit
