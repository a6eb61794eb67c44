/*
 * Checks that the scroll area holding the table takes a fixed size from the screen, and that
 * closing it also closes the widget it holds.
 */
#include "widgets/controls/TableScrool.h"

#include <QCloseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

TEST(TableScroolTest, SizeFollowsTheAvailableHeight)
{
    struct Case {
        QRect available;
        QRect screen;
        QSize size;
        Qt::ScrollBarPolicy vertical;
    };
    // From an available height of 1000 up, the size is fixed at 1130 by 978 with no vertical bar.
    // Below that, the height is 100 less than what is available (999 gives 899, 728 gives 628),
    // and the width grows by 20 to 1150 because the vertical bar may appear.
    const Case cases[] = {
        {{0, 0, 1920, 999}, {0, 0, 1920, 1080}, {1150, 899}, Qt::ScrollBarAsNeeded},
        {{0, 0, 1920, 1000}, {0, 0, 1920, 1080}, {1130, 978}, Qt::ScrollBarAlwaysOff},
        {{0, 40, 2560, 1400}, {0, 0, 2560, 1440}, {1130, 978}, Qt::ScrollBarAlwaysOff},
        {{0, 0, 1366, 728}, {0, 0, 1366, 768}, {1150, 628}, Qt::ScrollBarAsNeeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available.height());
        TableScrool scroll;
        scroll.fitToScreen(c.available, c.screen);
        EXPECT_EQ(scroll.size(), c.size);
        EXPECT_EQ(scroll.minimumSize(), c.size);
        EXPECT_EQ(scroll.maximumSize(), c.size);
        EXPECT_EQ(scroll.verticalScrollBarPolicy(), c.vertical);
        EXPECT_EQ(scroll.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Centred on the whole screen, not on its available part.
        EXPECT_LE((scroll.geometry().center() - c.screen.center()).manhattanLength(), 1);
    }
}

class CloseCounter : public QWidget {
public:
    int closes = 0;

protected:
    // Counts each close event and passes it on to QWidget, which accepts it, so the close goes
    // ahead.
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

TEST(TableScroolTest, ClosingTheTopLevelWindowClosesTheTableInside)
{
    TableScrool scroll;
    auto* table = new CloseCounter;
    scroll.setWidget(table);
    scroll.show();
    EXPECT_TRUE(scroll.close());
    EXPECT_EQ(table->closes, 1);
    EXPECT_TRUE(table->isHidden());
    EXPECT_FALSE(scroll.isVisible());
}

} // namespace
