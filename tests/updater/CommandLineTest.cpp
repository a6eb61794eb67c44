/*
 * A table-driven test of SplitCommandLine. Each case pairs an input with its expected arguments,
 * covering double quotes, backslash escapes, trailing backslashes and empty quotes. It also covers
 * whitespace beyond the space: tab, no-break, line-separator and ideographic spaces.
 */
#include "updater/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char16_t* text;
    QStringList arguments;
};

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

} // namespace

TEST(CommandLineTest, SplitsLikeTheUpdatersCommandLine)
{
    const SplitCase cases[] = {
        {u"a \"b c\" d", {"a", "b c", "d"}},
        {u"a\\ b", {"a b"}},
        {u"\"x\\\"y\"", {"x\"y"}},
        {u"\"\"", {}},
        {u"a\"\"b", {"ab"}},
        {u"a\\", {"a"}},
        {u"a\\\\", {"a\\"}},
        {u"a\tb", {"a", "b"}},
        {u"a\u00a0b", {"a", "b"}},
        {u"a\u2028b\u3000c", {"a", "b", "c"}},
        // Quotes in the middle of an argument continue it; an escaped quote starts one.
        {u"pre\"fix more\"post next", {"prefix morepost", "next"}},
        {u"\\\"a b", {"\"a", "b"}},
        {u"  \r\n", {}},
        {u"", {}},
        // What the main program passes.
        {u"http://127.0.0.1:8080/trelvik/ \"/opt/Trelvik folder/Trelvik\"",
         {"http://127.0.0.1:8080/trelvik/", "/opt/Trelvik folder/Trelvik"}},
    };
    for (const SplitCase& c : cases) {
        // The trace prints the input, so a failing comparison names its case.
        SCOPED_TRACE(Text(c.text).toStdString());
        EXPECT_EQ(SplitCommandLine(Text(c.text)), c.arguments);
    }
}
