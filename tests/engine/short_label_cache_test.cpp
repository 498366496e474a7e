// The reader's cache of short label ids gives the dictionary's ids.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/reader/short_label_cache.h"

TEST(ShortLabelCache, GivesTheDictionarysIdsThroughClashesLongTextsAndClears) {
    // Enough texts to clash in the cache, of every length around its key's
    // width, a shared prefix among them, and the empty text.
    std::vector<std::string> texts{""};
    for (int i = 0; i < 600; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 11), 'a') + std::to_string(i));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, texts.size() - 1);
    LabelMap cached, plain;
    omvik::ShortLabelCache cache;
    for (int step = 0; step < 20000; ++step) {
        // A dictionary cleared under the reader, as a conversion does per graph.
        if (step % 5000 == 4999) {
            cached.ids.clear();
            plain.ids.clear();
        }
        const std::string& text = texts[pick(random)];
        ASSERT_EQ(cache.id_of(text, cached), plain.getLabel(text)) << "step " << step << ": '" << text << "'";
    }
    EXPECT_EQ(cached.ids, plain.ids);
}
