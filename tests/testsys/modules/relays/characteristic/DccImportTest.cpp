// DCC characteristic files: the listed names and the characteristic built for a chosen number.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "testsys/modules/relays/DccImport.h"

namespace {

std::string Fixture(const std::string& name) {
    const auto data = ReadWholeFile(std::string(TEST_DATA_DIR) + "/dcc/" + name);
    EXPECT_TRUE(data.has_value()) << name;
    return data ? std::string(data->begin(), data->end()) : std::string();
}

template <class T>
const T& As(const std::unique_ptr<TDataParentHIT>& c) {
    return dynamic_cast<const T&>(*c);
}

}  // namespace

// The fixture: a device block with a CHAR line, a table block (NAME, REM, three points among
// malformed lines, times rising between the first two) and a CHARI2T line, then a second
// device; CR LF line ends, tabs, code page 1251 names.
TEST(DccImport, ListsTheFirstDeviceInFileOrder) {
    const std::string file = Fixture("device_with_three_characteristics.dcc");
    EXPECT_EQ(ListDccNames(file),
              (std::vector<std::string>{"Нормально инверсная", "Табличная РТ", "I2t"}));
}

TEST(DccImport, BuildsTheChosenCharacteristic) {
    const std::string file = Fixture("device_with_three_characteristics.dcc");
    const auto inverse = ImportDccCharacteristic(file, 0);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->GetKind(), hkIT);
    const auto& h = As<TDataHIT>(inverse);
    EXPECT_EQ(h.Name, "Нормально инверсная");
    EXPECT_EQ(std::make_tuple(h.A, h.B, h.P, h.Q, h.K1, h.K2),
              std::make_tuple(0.14, 0.0, 0.02, 1.0, 0.0, 0.0));

    const auto table = ImportDccCharacteristic(file, 1);
    ASSERT_NE(table, nullptr);
    const auto& t = As<TDataHTable>(table);
    EXPECT_EQ(t.Name, "Табличная РТ");
    // In file order, the rising pair kept.
    EXPECT_EQ(t.Points, (std::vector<TPointIT>{{2, 10}, {3.5, 12}, {5, 1}}));

    const auto i2t = ImportDccCharacteristic(file, 2);
    ASSERT_NE(i2t, nullptr);
    const auto& c = As<TDataHI2T>(i2t);
    EXPECT_EQ(std::make_tuple(c.Name, c.A, c.P, c.Q),
              std::make_tuple(std::string("I2t"), 10.0, 2.0, 1.0));

    // The second device is never read.
    EXPECT_EQ(ImportDccCharacteristic(file, 3), nullptr);
    EXPECT_EQ(ImportDccCharacteristic(file, -1), nullptr);
}

TEST(DccImport, FieldsAndKeywords) {
    struct Case {
        const char* what;
        std::string text;
        int index;
        std::vector<double> params;  // A, B, P, Q, K1, K2 (A, P, Q for I2t); empty: no curve
        const char* name;
    };
    const std::vector<Case> cases = {
        {"missing fields are absent",
         "BEGIN CURR-DEVICE\nCHAR \"Q\", 0.5\n",
         0,
         {0.5, 0, 0, 0, 0, 0},
         "Q"},
        {"reading stops at a field that is no number",
         "BEGIN CURR-DEVICE\nCHAR n, 1, 2, x, 4, 5, 6\n",
         0,
         {1, 2, 0, 0, 0, 0},
         "n"},
        {"comma decimal is no number",
         "BEGIN CURR-DEVICE\nCHAR n, 1,5\n",
         0,
         {1, 5, 0, 0, 0, 0},
         "n"},
        {"name only", "BEGIN CURR-DEVICE\nCHAR solo\n", 0, {0, 0, 0, 0, 0, 0}, "solo"},
        {"I2t fields", "BEGIN  CURR - DEVICE\nCHARI2T t, 1, 2\n", 0, {1, 2, 0}, "t"},
        {"tab after the keyword",
         "BEGIN\tCURR-DEVICE\nCHAR\t\"tab\",1,2,3,4,5,6\n",
         0,
         {1, 2, 3, 4, 5, 6},
         "tab"},
        {"keywords are case-sensitive",
         "BEGIN CURR-DEVICE\nchar a, 1\nCHAR b, 2\n",
         0,
         {2, 0, 0, 0, 0, 0},
         "b"},
        {"CHAR outside the device block",
         "CHAR a, 1\nBEGIN CURR-DEVICE\nCHAR b, 2\n",
         0,
         {2, 0, 0, 0, 0, 0},
         "b"},
        {"another block leaves the device",
         "BEGIN CURR-DEVICE\nBEGIN OTHER\nCHAR a, 1\n",
         0,
         {},
         ""},
        {"END TABLE returns to the device",
         "BEGIN OTHER\nEND TABLE\nCHAR a, 1\n",
         0,
         {1, 0, 0, 0, 0, 0},
         "a"},
        {"CR alone ends a line", "BEGIN CURR-DEVICE\rCHAR a, 3\r", 0, {3, 0, 0, 0, 0, 0}, "a"},
        {"empty file", "", 0, {}, ""},
    };
    for (const auto& c : cases) {
        const auto curve = ImportDccCharacteristic(c.text, c.index);
        if (c.params.empty()) {
            EXPECT_EQ(curve, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(curve, nullptr) << c.what;
        EXPECT_EQ(curve->Name, c.name) << c.what;
        std::vector<double> got;
        if (const auto* h = dynamic_cast<const TDataHIT*>(curve.get()))
            got = {h->A, h->B, h->P, h->Q, h->K1, h->K2};
        else if (const auto* t = dynamic_cast<const TDataHI2T*>(curve.get()))
            got = {t->A, t->P, t->Q};
        EXPECT_EQ(got, c.params) << c.what;
    }
}

TEST(DccImport, TableBlocks) {
    // Every table is listed, with or without NAME, so that the chosen number is the imported one.
    const std::string file =
        "BEGIN CURR-DEVICE\n"
        "BEGIN TABLE\n"
        "1.5, 4\n"
        "7\n"        // one field: no point
        "2, 3, 9\n"  // a third field is ignored
        ", 1\n"      // an empty field is no number
        "END TABLE\n"
        "BEGIN TABLE\n"
        "NAME second\n"
        "NAME again\n"  // the last NAME holds
        "3, 2\n"
        "BEGIN TABLE\n"  // the next table begins before this one ended
        "4, 1\n"
        "END TABLE\n"
        "CHAR last, 1\n"
        "END CURR-DEVICE\n";
    const std::vector<std::string> names = ListDccNames(file);
    EXPECT_EQ(names, (std::vector<std::string>{"Таблица 1", "again", "Таблица 3", "last"}));
    const auto first = ImportDccCharacteristic(file, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "");
    EXPECT_EQ(As<TDataHTable>(first).Points, (std::vector<TPointIT>{{1.5, 4}, {2, 3}}));
    const auto second = ImportDccCharacteristic(file, 1);
    EXPECT_EQ(second->Name, "again");
    // Points of the next table do not join the chosen one.
    EXPECT_EQ(As<TDataHTable>(second).Points, (std::vector<TPointIT>{{3, 2}}));
    EXPECT_EQ(As<TDataHTable>(ImportDccCharacteristic(file, 2)).Points,
              (std::vector<TPointIT>{{4, 1}}));
    EXPECT_EQ(ImportDccCharacteristic(file, 3)->GetKind(), hkIT);
    EXPECT_EQ(ImportDccCharacteristic(file, 3)->Name, names[3]);
    EXPECT_EQ(ImportDccCharacteristic(file, 4), nullptr);
}

TEST(DccImport, HostileBytes) {
    std::string junk = "BEGIN CURR-DEVICE\nCHAR ";
    junk += std::string(3, '\0') + "\xFF\x98, 1e999, 1e-999, nan, inf\n";
    junk += "BEGIN TABLE\n" + std::string(100000, ',') + "\n\n\n";
    EXPECT_EQ(ListDccNames(junk).size(), 2u);  // the table without NAME counts too
    const auto c = ImportDccCharacteristic(junk, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(As<TDataHIT>(c).A, 0);  // an overflowing number is no number
    const auto t = ImportDccCharacteristic(junk, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(As<TDataHTable>(t).Points.empty());
}
