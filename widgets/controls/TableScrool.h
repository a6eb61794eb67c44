#pragma once

#include <QScrollArea>

class QCloseEvent;
class QRect;

// The size of the main window's table: every control sits at a fixed place on it.
constexpr int kTableWidth = 1130;
constexpr int kTableHeight = 978;

// The program's top-level window: a scroll area around the main window, so that the fixed
// table stays reachable on screens shorter than it.
class TableScrool : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

    // Fixes the size for a screen and centres the window on it. With room for the whole
    // table it shows exactly the table; on a shorter screen it leaves 100 pixels of the
    // available height free, scrolls vertically as needed and is wider by the scroll bar.
    void fitToScreen(const QRect& availableGeometry, const QRect& screenGeometry);

protected:
    // Closing the top-level window closes the main window inside it.
    void closeEvent(QCloseEvent* event) override;
};
