// The conversion stamp: what it records for each format, its text, and
// which field a difference names first.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "formats/conversion_stamp.h"

namespace {

using omvik::ChemistrySettings;
using omvik::ConversionStamp;
using omvik::GraphFormat;

// Builds stamps from fixed sizes, times and version texts, so that their text can be compared
// exactly. ConversionStamp::of() makes a stamp and text() writes it as a heading and lines of a
// key and a value, which parse() reads back or refuses with nullopt. first_difference() takes the
// recorded stamp first and the current one second, and names the first field in which they differ.
// The order of the arguments decides which value is reported as the old one.
omvik::FileStamp source_file(uint64_t size, int64_t seconds, uint32_t nanoseconds) {
    return {size, seconds, nanoseconds};
}

TEST(ConversionStamp, RecordsTheSettingsTheFormatReads) {
    ChemistrySettings settings;
    // The space is written as %20 in the stamp's text.
    settings.name_field = "Compound ID";
    // Nanoseconds are padded to nine digits: 5 becomes .000000005. Without the padding it would
    // read as half a second.
    EXPECT_EQ(ConversionStamp::of(source_file(12, 1700000000, 5), "", GraphFormat::sdf, settings, "2022.09.3").text(),
              "omvik conversion stamp 1\nsize 12\nmodified 1700000000.000000005\nfrom sdf\nname-field Compound%20ID\n"
              "atom-label element+charge\nkeep-hydrogens no\nbond-label type\nrdkit 2022.09.3\nvalence-check retried-without\n");
    settings.atom_label = omvik::AtomLabel::element;
    settings.keep_hydrogens = true;
    // The two columns are swapped against their usual order, so a mix-up would show. The name
    // field set above is still there, but a SMILES stamp does not record it.
    settings.name_column = 1;
    settings.smiles_column = 2;
    EXPECT_EQ(ConversionStamp::of(source_file(3, 9, 123456789), "", GraphFormat::smiles, settings, "2022.09.3").text(),
              "omvik conversion stamp 1\nsize 3\nmodified 9.123456789\nfrom smiles\nsmiles-column 2\nname-column 1\n"
              "atom-label element\nkeep-hydrogens yes\nbond-label type\nrdkit 2022.09.3\nvalence-check retried-without\n");
    // gspan depends on nothing but its file; the path is recorded when given,
    // the conversion's own size and time when it is made.
    EXPECT_EQ(ConversionStamp::of(source_file(3, 9, 0), "/data/a b.gspan", GraphFormat::gspan, settings, "")
                  .with_conversion(source_file(40, 10, 7))
                  .text(),
              "omvik conversion stamp 1\nsize 3\nmodified 9.000000000\npath /data/a%20b.gspan\nfrom gspan\n"
              "converted-size 40\nconverted-modified 10.000000007\n");
}

TEST(ConversionStamp, ReadsBackWhatItWrites) {
    const ConversionStamp stamp = ConversionStamp::of(source_file(7, 8, 9), "", GraphFormat::sdf, {}, "2022.09.3");
    const std::optional<ConversionStamp> read = ConversionStamp::parse(stamp.text());
    ASSERT_TRUE(read);
    // The texts are compared as well as the fields, so the order of the lines must survive the
    // reading too.
    EXPECT_EQ(read->text(), stamp.text());
    EXPECT_EQ(omvik::first_difference(*read, stamp), std::nullopt);
}

TEST(ConversionStamp, RefusesTextsThatAreNoStamp) {
    // In turn: no heading, another number in the heading, a last line without its newline, a key
    // without a space, an empty key, fields without the heading, and a key given twice.
    for (const char* text :
         {"", "omvik conversion stamp 2\n", "omvik conversion stamp 1\nsize 1", "omvik conversion stamp 1\nsize\n",
          "omvik conversion stamp 1\n value\n", "size 1\n", "omvik conversion stamp 1\nsize 1\nsize 2\n"})
        EXPECT_EQ(ConversionStamp::parse(text), std::nullopt) << text;
    // An empty value is allowed as long as the space after the key is there.
    EXPECT_TRUE(ConversionStamp::parse("omvik conversion stamp 1\nname-field \n"));
}

TEST(ConversionStamp, NamesTheFirstFieldThatDiffers) {
    const auto info = source_file(10, 20, 30);
    // The base of the comparisons below: nearly every case repeats its arguments with one of them
    // changed.
    const ConversionStamp recorded = ConversionStamp::of(info, "", GraphFormat::smiles, {}, "2022.09.3");
    ChemistrySettings hydrogens;
    hydrogens.keep_hydrogens = true;
    struct Case {
        ConversionStamp current;
        // An empty was or now stands for a field that this side does not have.
        std::string key, was, now;
    };
    const Case cases[] = {
        {ConversionStamp::of(source_file(11, 20, 30), "", GraphFormat::smiles, {}, "2022.09.3"), "size", "10", "11"},
        {ConversionStamp::of(source_file(10, 20, 31), "", GraphFormat::smiles, {}, "2022.09.3"), "modified", "20.000000030",
         "20.000000031"},
        {ConversionStamp::of(info, "", GraphFormat::smiles, hydrogens, "2022.09.3"), "keep-hydrogens", "no", "yes"},
        {ConversionStamp::of(info, "", GraphFormat::smiles, {}, "2023.03.1"), "rdkit", "2022.09.3", "2023.03.1"},
        {ConversionStamp::of(info, "", GraphFormat::sdf, {}, "2022.09.3"), "from", "smiles", "sdf"},
        {ConversionStamp::of(info, "/b/m.smi", GraphFormat::smiles, {}, "2022.09.3"), "path", "", "/b/m.smi"},
        {recorded.with_conversion(source_file(5, 6, 7)), "converted-size", "", "5"},
        // A field the current stamp lacks.
        {ConversionStamp::of(info, "", GraphFormat::gspan, {}, ""), "from", "smiles", "gspan"},
    };
    // Several fields can differ at once, and the earliest in the stamp must be named. Going from
    // smiles to sdf also changes the column fields, but "from" stands before them; a conversion
    // adds its size and its time, and the size comes first.
    for (const Case& c : cases) {
        const auto difference = omvik::first_difference(recorded, c.current);
        ASSERT_TRUE(difference) << c.key;
        EXPECT_EQ(difference->key, c.key);
        EXPECT_EQ(difference->recorded, c.was);
        EXPECT_EQ(difference->current, c.now);
    }
    // The reverse of a field added later: the recorded stamp has one that the current stamp lacks,
    // and it must not pass unnoticed.
    const auto fewer = omvik::first_difference(*ConversionStamp::parse("omvik conversion stamp 1\nsize 10\nextra x\n"),
                                               *ConversionStamp::parse("omvik conversion stamp 1\nsize 10\n"));
    ASSERT_TRUE(fewer);
    EXPECT_EQ(fewer->key, "extra");
    EXPECT_EQ(fewer->current, "");
    // Stamps written before bond labels, before the valence rule, and before
    // the charge was kept by default, were recorded.
    const std::string columns = "omvik conversion stamp 1\nsize 10\nmodified 20.000000030\nfrom smiles\n"
                                "smiles-column 1\nname-column 2\n";
    // Equal to the current stamp up to this point, so the first difference can only lie in what
    // each older stamp adds or leaves out.
    const std::string settings = columns + "atom-label element+charge\nkeep-hydrogens no\n";
    // The first stamp lacks both bond-label and valence-check, and the earlier of the two is
    // named. The second lacks only valence-check. The third has every field but says element where
    // the current stamp says element+charge.
    const std::pair<std::string, std::string> older_stamps[] = {
        {settings + "rdkit 2022.09.3\n", "bond-label"},
        {settings + "bond-label type\nrdkit 2022.09.3\n", "valence-check"},
        {columns + "atom-label element\nkeep-hydrogens no\nbond-label type\nrdkit 2022.09.3\n"
                   "valence-check retried-without\n",
         "atom-label"},
    };
    for (const auto& [older, key] : older_stamps) {
        // Here the older stamp is the recorded one, and the stamp called recorded above takes the
        // place of the current one.
        const auto difference = omvik::first_difference(*ConversionStamp::parse(older), recorded);
        ASSERT_TRUE(difference) << older;
        EXPECT_EQ(difference->key, key);
    }
}

}  // namespace
