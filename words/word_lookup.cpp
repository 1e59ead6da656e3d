// CheckWord with few passes over the bank. A "*" pattern stands for many
// plain patterns (its expansions) whose finds come out one expansion after
// the other. Expansions are taken in order a batch at a time; each record of
// a copy of the bank grouped by length is tested against the batch's distinct
// expansions of its own length in one pass, and the finds are then written
// out in expansion order until the list is full. Neither the expansions nor
// the finds are ever held all at once.
#include "words/word_lookup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <new>
#include <string_view>
#include <tuple>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/log.h"
#include "words/word_bank.h"

namespace wf {

namespace {

constexpr int kMaxStarLetters = 12;

// A plain pattern (no "*") as the record test needs it: a record fits when
// (R & m) == p chunk by chunk and it unpacks to exactly `length` characters.
struct PlainPattern {
    uint32_t p[3] = {0, 0, 0};
    uint32_t m[3] = {0, 0, 0};
    uint32_t length = 0;

    auto Key() const { return std::tie(p[0], p[1], p[2], m[0], m[1], m[2], length); }
    bool operator<(const PlainPattern& other) const { return Key() < other.Key(); }
};

// Only called with expansions, which are at most 18 characters long.
PlainPattern PackPlain(const std::string& pattern) {
    PlainPattern plain;
    plain.length = uint32_t(pattern.size());
    for (size_t pos = 0; pos < pattern.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(pattern[pos]);
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        // Only letters constrain; "?" and every other character match anything.
        if (c < 'A' || c > 'Z') continue;
        int shift = 5 * int(pos % 6);
        plain.p[pos / 6] |= uint32_t(c - 64) << shift;
        plain.m[pos / 6] |= 31u << shift;
    }
    return plain;
}

// The pattern cut at its "*": segment 0, then one more segment after each.
std::vector<std::string_view> Segments(const std::string& pattern) {
    std::vector<std::string_view> segments;
    std::string_view rest = pattern;
    for (size_t star; (star = rest.find('*')) != std::string_view::npos; rest.remove_prefix(star + 1))
        segments.push_back(rest.substr(0, star));
    segments.push_back(rest);
    return segments;
}

// Every expansion of the "*" in order, first "*" slowest, handed to `take`
// until it returns false. Expansions longer than a record can hold find
// nothing and are left out, and so is all the work below them, which keeps
// long patterns cheap.
template <typename Take>
bool Expand(const std::vector<std::string_view>& segments, size_t next, std::string& built, Take& take) {
    if (built.size() + segments[next].size() > size_t(kWordMaxLetters)) return true;
    size_t keep = built.size();
    built += segments[next];
    bool more = true;
    if (next + 1 == segments.size()) {
        more = take(built);
    } else {
        for (int n = 0; more && n <= kMaxStarLetters && built.size() + size_t(n) <= size_t(kWordMaxLetters); ++n) {
            built.append(size_t(n), '?');
            more = Expand(segments, next + 1, built, take);
            built.resize(built.size() - size_t(n));
        }
    }
    built.resize(keep);
    return more;
}

// The five-bit fields in which a and b differ, all five bits of each set.
uint32_t FieldsThatDiffer(uint32_t a, uint32_t b) { return NonZeroFields(a ^ b) * 31u; }

bool Fits(const PlainPattern& test, uint32_t r0, uint32_t r1, uint32_t r2) {
    // One branch for the three chunks: the outcome is what is predictable.
    return (((r0 & test.m[0]) ^ test.p[0]) | ((r1 & test.m[1]) ^ test.p[1]) | ((r2 & test.m[2]) ^ test.p[2])) == 0;
}

// A record that fitted, kept whole: unpacking it later then needs no second
// trip to a bank that is long out of the cache by then.
struct Record {
    uint32_t c[3];
};

// The chunk to test first: the first one that holds a letter.
int FirstLetterChunk(const PlainPattern& plain) {
    for (int c = 0; c < 3; ++c)
        if (plain.m[c] != 0) return c;
    return 0;
}

// One plain pattern: one chunk rejects nearly every record, so the loop is a
// load, a mask and a well-predicted branch per record.
void ScanOne(const PlainPattern& plain, std::vector<Record>& records) {
    const int f = FirstLetterChunk(plain);
    const uint32_t pf = plain.p[f], mf = plain.m[f];
    for (uint32_t k = 0; k < kWordScanRecords; ++k) {
        if ((WordChunk(k, f) & mf) != pf) continue;
        uint32_t r0 = WordChunk(k, 0), r1 = WordChunk(k, 1), r2 = WordChunk(k, 2);
        if (Fits(plain, r0, r1, r2) && uint32_t(PackedLength(r0, r1, r2)) == plain.length)
            records.push_back({{r0, r1, r2}});
    }
}

// ------------------------------------------------------- many patterns

// Records between two looks at how many finds are held.
constexpr uint32_t kBlockRecords = 1024;

// The patterns of one lookup laid out for the scan.
struct ScanPlan {
    uint32_t minLength = 0, maxLength = 0;
    std::vector<PlainPattern> tests;  // by length, then in pattern order
    std::vector<uint32_t> patternOfTest;
    // Tests of length L are [firstOfLength[L], firstOfLength[L + 1]).
    uint32_t firstOfLength[kWordMaxLetters + 2] = {};
};

ScanPlan PlanScan(const std::vector<PlainPattern>& patterns) {
    ScanPlan plan;
    plan.minLength = plan.maxLength = patterns.front().length;
    for (const PlainPattern& plain : patterns) {
        plan.minLength = std::min(plan.minLength, plain.length);
        plan.maxLength = std::max(plan.maxLength, plain.length);
    }
    for (uint32_t len = 0; len <= uint32_t(kWordMaxLetters) + 1; ++len) {
        plan.firstOfLength[len] = uint32_t(plan.tests.size());
        for (uint32_t i = 0; i < patterns.size() && len <= uint32_t(kWordMaxLetters); ++i) {
            if (patterns[i].length != len) continue;
            plan.tests.push_back(patterns[i]);
            plan.patternOfTest.push_back(i);
        }
    }
    return plan;
}

struct TestFind {
    uint32_t test;
    Record record;
};

// The finds of each distinct plain pattern in bank order: pattern i found
// records[start[i]] to records[start[i + 1] - 1].
struct Finds {
    std::vector<Record> records;
    std::vector<uint32_t> start;
};

// The scanned records again, grouped by length and in bank order within each
// length. The expansions of a "*" pattern mostly differ in length, so each
// then reads only the records of its own length: the 13 expansions of *ING
// between them read the bank once, not 13 times, and need no length count.
// Made on the first "*" lookup after the bank changed (3.2 MB, a few ms).
struct LengthGroups {
    uint64_t generation = ~uint64_t(0);
    // Chunk c of the i-th record is chunk[c][i]: apart, so that four records
    // are tested at once with one load per chunk.
    std::vector<uint32_t> chunk[3];
    // Records of length L are [first[L], first[L + 1]).
    uint32_t first[kWordMaxLetters + 2] = {};
};

const LengthGroups& GroupsByLength() {
    static LengthGroups groups;
    if (groups.generation == WordBankGeneration()) return groups;
    uint32_t count[kWordMaxLetters + 1] = {};
    for (uint32_t k = 0; k < kWordScanRecords; ++k)
        ++count[PackedLength(WordChunk(k, 0), WordChunk(k, 1), WordChunk(k, 2))];
    uint32_t next[kWordMaxLetters + 1];
    groups.first[0] = 0;
    for (int len = 0; len <= kWordMaxLetters; ++len) {
        next[len] = groups.first[len];
        groups.first[len + 1] = groups.first[len] + count[len];
    }
    for (std::vector<uint32_t>& chunk : groups.chunk) chunk.resize(kWordScanRecords);
    for (uint32_t k = 0; k < kWordScanRecords; ++k) {
        uint32_t r0 = WordChunk(k, 0), r1 = WordChunk(k, 1), r2 = WordChunk(k, 2);
        const uint32_t at = next[PackedLength(r0, r1, r2)]++;
        groups.chunk[0][at] = r0;
        groups.chunk[1][at] = r1;
        groups.chunk[2][at] = r2;
    }
    groups.generation = WordBankGeneration();
    return groups;
}

#if defined(__SSE2__)
// For each set of fitting lanes of four records (bit i: record i fits), the
// offsets of those records in order, and how many there are.
struct PackedLanes {
    __m128i order[16];
    uint32_t count[16];
};

const PackedLanes kPackedLanes = [] {
    PackedLanes t{};
    for (int lanes = 0; lanes < 16; ++lanes) {
        alignas(16) int order[4] = {0, 0, 0, 0};
        int n = 0;
        for (int lane = 0; lane < 4; ++lane)
            if (lanes >> lane & 1) order[n++] = lane;
        t.order[lanes] = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
        t.count[lanes] = uint32_t(n);
    }
    return t;
}();
#endif

// FittingRecords over the `N` chunks that hold letters of the test (`c`,
// `m` and `p` list those chunks' records, masks and letters).
template <int N>
uint32_t FittingIn(const uint32_t* const* c, const uint32_t* m, const uint32_t* p, uint32_t b0, uint32_t b1,
                   uint32_t* out) {
    uint32_t n = 0, k = b0;
#if defined(__SSE2__)
    __m128i vm[N > 0 ? N : 1], vp[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i) {
        vm[i] = _mm_set1_epi32(int(m[i]));
        vp[i] = _mm_set1_epi32(int(p[i]));
    }
    for (; k + 4 <= b1; k += 4) {
        __m128i off = _mm_setzero_si128();
        for (int i = 0; i < N; ++i) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c[i] + k));
            off = _mm_or_si128(off, _mm_xor_si128(_mm_and_si128(r, vm[i]), vp[i]));
        }
        const int lanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(off, _mm_setzero_si128())));
        // The fitting lanes' indices packed to the front and stored four at
        // once: n is at most the records read before these four, so all four
        // stores land within the block.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                         _mm_add_epi32(_mm_set1_epi32(int(k)), kPackedLanes.order[lanes]));
        n += kPackedLanes.count[lanes];
    }
#endif
    for (; k < b1; ++k) {
        uint32_t off = 0;
        for (int i = 0; i < N; ++i) off |= (c[i][k] & m[i]) ^ p[i];
        out[n] = k;
        n += off == 0 ? 1u : 0u;
    }
    return n;
}

// The records of [b0, b1) that fit `test`, as indices into `out`; returns
// how many. No branch depends on a record: a common ending such as ING fits
// one word in sixteen, at random, which a branch would mispredict. Every
// record of a group has the group's length, so only the chunks that hold
// letters of the test are read: mostly one of the three.
uint32_t FittingRecords(const LengthGroups& groups, const PlainPattern& test, uint32_t b0, uint32_t b1,
                        uint32_t* out) {
    const uint32_t* c[3];
    uint32_t m[3], p[3];
    int used = 0;
    for (int chunk = 0; chunk < 3; ++chunk) {
        if (test.m[chunk] == 0) continue;
        c[used] = groups.chunk[chunk].data();
        m[used] = test.m[chunk];
        p[used] = test.p[chunk];
        ++used;
    }
    switch (used) {
        case 0: return FittingIn<0>(c, m, p, b0, b1, out);
        case 1: return FittingIn<1>(c, m, p, b0, b1, out);
        case 2: return FittingIn<2>(c, m, p, b0, b1, out);
        default: return FittingIn<3>(c, m, p, b0, b1, out);
    }
}

// Many plain patterns over the length groups; the finds of each in bank
// order. False once more than `cap` finds are held.
bool ScanGrouped(const std::vector<PlainPattern>& patterns, size_t cap, Finds& finds) {
    finds.records.clear();
    finds.start.assign(patterns.size() + 1, 0);
    if (patterns.empty()) return true;
    const LengthGroups& groups = GroupsByLength();
    ScanPlan plan = PlanScan(patterns);
    // Kept from lookup to lookup, so that its pages are not faulted in anew
    // each time; let go of when a lookup made it large.
    static std::vector<TestFind> found;
    found.clear();
    struct Trim {
        ~Trim() {
            if (found.capacity() > (size_t(1) << 16)) std::vector<TestFind>().swap(found);
        }
    } trim;
    uint32_t fitting[kBlockRecords];
    for (uint32_t len = plan.minLength; len <= plan.maxLength && len <= uint32_t(kWordMaxLetters); ++len) {
        const uint32_t t0 = plan.firstOfLength[len], t1 = plan.firstOfLength[len + 1];
        if (t0 == t1) continue;
        // The letters every pattern of this length has at the same place
        // turn most records away before each pattern is tried.
        PlainPattern common = plan.tests[t0];
        for (uint32_t t = t0 + 1; t < t1; ++t)
            for (int c = 0; c < 3; ++c)
                common.m[c] &= plan.tests[t].m[c] & ~FieldsThatDiffer(plan.tests[t].p[c], common.p[c]);
        for (int c = 0; c < 3; ++c) common.p[c] &= common.m[c];
        const PlainPattern* tests = plan.tests.data();
        for (uint32_t b0 = groups.first[len], end = groups.first[len + 1]; b0 < end; b0 += kBlockRecords) {
            if (found.size() > cap) return false;
            const uint32_t b1 = std::min(end, b0 + kBlockRecords);
            const uint32_t n = FittingRecords(groups, common, b0, b1, fitting);
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t k = fitting[i];
                const uint32_t r0 = groups.chunk[0][k], r1 = groups.chunk[1][k], r2 = groups.chunk[2][k];
                if (t1 - t0 == 1) {
                    found.push_back({t0, {{r0, r1, r2}}});  // the common letters are all its letters
                    continue;
                }
                for (uint32_t t = t0; t < t1; ++t)
                    if (Fits(tests[t], r0, r1, r2)) found.push_back({t, {{r0, r1, r2}}});
            }
        }
    }
    if (found.size() > cap) return false;
    // A stable counting sort by pattern keeps bank order within each.
    for (const TestFind& find : found) ++finds.start[plan.patternOfTest[find.test] + 1];
    for (size_t i = 1; i < finds.start.size(); ++i) finds.start[i] += finds.start[i - 1];
    std::vector<uint32_t> next(finds.start.begin(), finds.start.end() - 1);
    finds.records.resize(found.size());
    for (const TestFind& find : found) finds.records[next[plan.patternOfTest[find.test]]++] = find.record;
    return true;
}

// False when the patterns have more than `cap` finds between them (one
// pattern never does: it fits each record at most once).
bool ScanBank(const std::vector<PlainPattern>& patterns, size_t cap, bool grouped, Finds& finds) {
    if (grouped) return ScanGrouped(patterns, cap, finds);
    // Without a "*" there is the one pattern, and it reads the bank itself.
    finds.records.clear();
    finds.start.assign(patterns.size() + 1, 0);
    for (size_t i = 0; i < patterns.size(); ++i) {
        ScanOne(patterns[i], finds.records);
        finds.start[i + 1] = uint32_t(finds.records.size());
    }
    return true;
}

// Expansions per batch: one pass over the bank serves them all.
constexpr size_t kBatchExpansions = 16384;
// Finds one pass may hold (16 bytes each while scanning); a batch whose
// distinct expansions have more is halved until they fit.
constexpr size_t kScanCap = size_t(1) << 21;
// Finds kept between batches for expansions that come back (the same plain
// pattern recurs throughout a pattern with several "*").
constexpr size_t kKnownCap = size_t(1) << 20;

// Writes the finds of the expansions, in order, into WordMatches until it
// holds kWordMaxFinds.
class Collector {
public:
    // A plain pattern reads the bank itself; the expansions of a "*" read
    // the copy grouped by length.
    explicit Collector(bool grouped) : grouped_(grouped) {}

    // False once the list is full: no later expansion can add anything.
    bool Take(const std::string& expansion) {
        pending_.push_back(PackPlain(expansion));
        if (pending_.size() == kBatchExpansions) Flush(true);
        return !cut_;
    }

    // `more`: expansions may follow, so finds are worth keeping for them.
    void Flush(bool more) {
        more_ = more;
        if (!pending_.empty() && !cut_) FlushRange(0, pending_.size());
        pending_.clear();
    }

    bool Cut() const { return cut_; }

private:
    struct Span {
        uint32_t first, count;
    };

    std::vector<PlainPattern> pending_;
    std::map<PlainPattern, Span> known_;
    std::vector<Record> knownRecords_;
    bool grouped_;
    bool more_ = true;
    bool cut_ = false;

    void FlushRange(size_t begin, size_t end) {
        std::map<PlainPattern, uint32_t> local;
        std::vector<PlainPattern> toScan;
        for (size_t i = begin; i < end; ++i)
            if (!known_.count(pending_[i]) && local.emplace(pending_[i], uint32_t(toScan.size())).second)
                toScan.push_back(pending_[i]);
        Finds finds;
        if (!ScanBank(toScan, kScanCap, grouped_, finds)) {
            // One expansion alone always fits, so the halving ends.
            size_t middle = begin + (end - begin) / 2;
            FlushRange(begin, middle);
            if (!cut_) FlushRange(middle, end);
            return;
        }
        for (size_t i = begin; i < end && !cut_; ++i) {
            auto seen = known_.find(pending_[i]);
            if (seen != known_.end()) {
                Emit(knownRecords_.data() + seen->second.first, seen->second.count);
            } else {
                uint32_t list = local.at(pending_[i]);
                Emit(finds.records.data() + finds.start[list], finds.start[list + 1] - finds.start[list]);
            }
        }
        for (const auto& [plain, list] : local) {
            if (!more_) break;
            uint32_t count = finds.start[list + 1] - finds.start[list];
            if (knownRecords_.size() + count > kKnownCap) continue;
            known_.emplace(plain, Span{uint32_t(knownRecords_.size()), count});
            knownRecords_.insert(knownRecords_.end(), finds.records.begin() + finds.start[list],
                                 finds.records.begin() + finds.start[list + 1]);
        }
    }

    void Emit(const Record* records, uint32_t count) {
        for (uint32_t f = 0; f < count; ++f) {
            if (WordMatches.size() >= kWordMaxFinds) {
                cut_ = true;
                return;
            }
            // Unpacked straight into the new entry: most words fit the
            // string's own small buffer, so no copy and no allocation.
            const uint32_t* c = records[f].c;
            std::string& word = WordMatches.emplace_back().word;
            word.resize(size_t(PackedLength(c[0], c[1], c[2])));
            char* out = word.data();
            for (int chunk = 0; chunk < 3; ++chunk) {
                // Six fields a chunk; bits 30 and 31 are not a letter.
                for (uint32_t bits = c[chunk] & 0x3FFFFFFFu; bits != 0; bits >>= 5) {
                    const uint32_t code = bits & 31u;
                    *out = char(64 + code);
                    out += code != 0;
                }
            }
        }
    }
};

// True when the list was cut at kWordMaxFinds.
bool FindAll(const std::string& pattern) {
    Collector collector(pattern.find('*') != std::string::npos);
    auto take = [&collector](const std::string& expansion) { return collector.Take(expansion); };
    std::string built;
    Expand(Segments(pattern), 0, built, take);
    collector.Flush(false);
    return collector.Cut();
}

}  // namespace

std::string CheckWord(const std::string& pattern, int top) {
    if (top == 1) {
        WordMatches.clear();
        WordMatchesCut = false;
    }
    uint32_t t0 = DebugClockMs();
    try {
        if (FindAll(pattern)) {
            WordMatchesCut = true;
            DebugLine("Check cut : \"" + pattern + "\" has more finds than the " + std::to_string(kWordMaxFinds) +
                      " the list holds");
        }
    } catch (const std::bad_alloc&) {
        // The list is bounded, but a small machine may still not have room
        // for it: the caller gets an empty list rather than a dead program.
        std::vector<WordType>().swap(WordMatches);
        DebugLine("Check failed : not enough memory for the finds of \"" + pattern + "\"");
        return {};
    }
    if (top == 1) DebugLine("Check took " + std::to_string(DebugClockMs() - t0) + " millisecs");
    return {};
}

}  // namespace wf
