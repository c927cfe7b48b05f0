#pragma once

#include "catalogue/catalogue_db.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// Text as finding compares it: letters in one case, and the full-width and
// half-width forms that Japanese text mixes as one. ASCII capitals become
// small, full-width ASCII (U+FF01 to U+FF5E) and the ideographic space
// become ASCII, half-width katakana become full-width ones, their sound
// marks joined to the kana before them (ｶﾞ is ガ). Other text stays as it is.
std::string FoldForFinding(std::string_view utf8);

// Finds the records of a catalogue whose title, author, genre or file holds
// a text, as the user types it: each record's four fields are folded once,
// and a keystroke only searches them.
class TCatalogueFinder {
public:
    // Folds the fields of every record of catalogue, in its order.
    void Index(const TOrvelDatabase& catalogue);
    int Indexed() const { return static_cast<int>(starts_.empty() ? 0 : starts_.size() - 1); }

    // The indexes in order whose records hold query in one of the four
    // fields; all of order for a query that folds to nothing.
    std::vector<int> Find(std::string_view query, const std::vector<int>& order) const;

private:
    // The folded fields of record i, each ended by a separator no query
    // holds, from starts_[i] to starts_[i + 1].
    std::string keys_;
    std::vector<std::uint32_t> starts_;
};

} // namespace orvel
