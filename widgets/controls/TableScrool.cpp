/*
 * Sizes and centres the top-level scroll area around the fixed table, and passes its own close on
 * to the table inside.
 */
#include "widgets/controls/TableScrool.h"

#include <QCloseEvent>
#include <QRect>
#include <QStyle>

namespace {

constexpr int kTallScreenHeight = 1000;
constexpr int kShortScreenWidth = 1150;
constexpr int kShortScreenMargin = 100;

} // namespace

void TableScrool::fitToScreen(const QRect& availableGeometry, const QRect& screenGeometry)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSize size(kTableWidth, kTableHeight);
    if (availableGeometry.height() < kTallScreenHeight) {
        // For an available height of 900 this gives 1150 by 800; the extra width holds the
        // vertical scroll bar.
        size = QSize(kShortScreenWidth, availableGeometry.height() - kShortScreenMargin);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    setFixedSize(size);
    // Centred on the whole screen's geometry, not on the available area.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screenGeometry));
}

void TableScrool::closeEvent(QCloseEvent* event)
{
    if (QWidget* table = widget())
        table->close();
    QScrollArea::closeEvent(event);
}
