#pragma once
// The pages of a recorder's card as the flash fuzz targets take them from their input: chunks
// of a little-endian 16-bit page number and the page's bytes as the chip sends them (words
// high byte first); a short last chunk is filled with zeros, a page given twice keeps the last.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

template <size_t Words>
class FlashCardPages {
public:
    using Page = std::array<uint16_t, Words>;

    /// `blank` fills every page the input does not give; numbers are taken modulo `pages`.
    FlashCardPages(const uint8_t* data, size_t size, size_t pages, uint16_t blank) {
        blank_.fill(blank);
        const size_t chunk = 2 + 2 * Words;
        for (size_t at = 0; at + 2 < size; at += chunk) {
            const size_t number = (data[at] | data[at + 1] << 8) % pages;
            Page page{};
            for (size_t w = 0; w < Words; ++w) {
                const size_t hi = at + 2 + 2 * w, lo = hi + 1;
                page[w] = static_cast<uint16_t>((hi < size ? data[hi] : 0) << 8 |
                                                (lo < size ? data[lo] : 0));
            }
            pages_[number] = page;
        }
    }

    const Page& operator[](size_t number) const {
        const auto it = pages_.find(number);
        return it == pages_.end() ? blank_ : it->second;
    }
    /// The page numbers given, in ascending order.
    const std::map<size_t, Page>& Given() const { return pages_; }

private:
    std::map<size_t, Page> pages_;
    Page blank_{};
};
