/*
 * Checks that CsvTextCell puts a quote before a name whose first character is =, +, - or @, and
 * returns every other name unchanged, the empty one included.
 */
#include "model/formats/TableCsv.h"

#include <gtest/gtest.h>

TEST(CsvTextCellTest, NamesThatASpreadsheetWouldRunAsAFormulaBecomeText)
{
    const struct {
        const char* name;
        const char* cell;
    } cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+33", "'+33"},
        {"-Raise", "'-Raise"},
        {"@cmd", "'@cmd"},
        {"Bet 10", "Bet 10"},
        {"AKs2", "AKs2"},
        {" =1", " =1"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvTextCell(QString::fromUtf8(c.name)), QString::fromUtf8(c.cell)) << c.name;
}
